#pragma once
// Running command text from C: spreadsheet callbacks, drawing commands, menu texts, the
// start-up procedure and the hook procedure all come through here.

// Decides, from the code the compiler made of a text and before any of it runs, whether it
// runs: the code from code up to end.
using ccl_code_gate = bool (*)(const unsigned char* code, const unsigned char* end);
// The caller's gate refused the code: nothing ran and nothing was reported.
constexpr int ccl_status_refused = -10004;

// mask >= 0: the change bits the run may collect (bit 0 lens data); negative: none, and
// inside a running command its magnitude is the code cache slot of the nested run.
// Returns 0, the run's status at top level, or status_cancelled after a nested failure that was
// reported here already.
// With a gate, the text runs only when the gate accepts the code it compiles to; otherwise
// the result is ccl_status_refused, with nothing run and nothing reported.
int ccl_execute_string(const char* text, int mask, ccl_code_gate gate = nullptr);
