#include "textout/typed_lines.h"

#include "ccl/ccl.h"
#include "textout/file_dialog.h"

namespace {

// The run and call depths of the typed `execute` whose text runs.
int typed_nesting = 0;
int typed_calls = 0;

}  // namespace

bool typed_by_user() { return ccl_run_nesting <= typed_nesting + 1 && ccl_call_depth <= typed_calls + 1; }

// Put back however the text ends, a throw included: a level left raised would count every
// later procedure's line at that depth as typed.
typed_execute::typed_execute() : nesting_(typed_nesting), calls_(typed_calls) {
  typed_nesting = ccl_run_nesting;
  typed_calls = ccl_call_depth;
}

typed_execute::~typed_execute() {
  typed_nesting = nesting_;
  typed_calls = calls_;
}

bool typed_replace_declined(const std::string& path) { return typed_by_user() && replace_declined(path); }
