#pragma once
// Running command text from C: spreadsheet callbacks, drawing commands, menu texts, the
// start-up procedure and the hook procedure all come through here.

// mask >= 0: the change bits the run may collect (bit 0 lens data); negative: none, and
// inside a running command its magnitude is the code cache slot of the nested run.
// Returns 0, the run's status at top level, or status_cancelled after a nested failure that was
// reported here already.
int ccl_execute_string(const char* text, int mask);
