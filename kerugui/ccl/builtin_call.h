#pragma once
// Calls of built-ins from C. A built-in reads its command and arguments from the run time's
// shared state, so code that calls one from inside another command puts the call's own in
// place and the caller's back afterwards: here, once.

#include <functional>
#include <span>

#include "ccl/ccl_values.h"

// The running call's command and arguments, put back when the scope ends.
class ccl_call_scope {
 public:
  ccl_call_scope() = default;
  ~ccl_call_scope() {
    ccl_command = command_;
    ccl_args = args_;
    ccl_nargs = nargs_;
  }
  ccl_call_scope(const ccl_call_scope&) = delete;
  ccl_call_scope& operator=(const ccl_call_scope&) = delete;

 private:
  int command_ = ccl_command;
  ccl_value** args_ = ccl_args;
  int nargs_ = ccl_nargs;
};

// Runs the built-in in the slot of command row with args as its arguments; -2 when the row
// has no built-in.
int ccl_call_builtin(int row, std::span<ccl_value*> args);
// The same with the body that runs as the row's built-in (its C function called directly,
// or wrapped in what the caller does around it).
int ccl_call_builtin(int row, std::span<ccl_value*> args, const std::function<int()>& body);
