// The rows of a refused new lens, waiting to be skipped, and the lines they are read in.
#pragma once

// A top-level line of the reader (ccl_running_reader's numbering) is about to be compiled:
// when that reader has rows to skip, they are compiled as lens rows, in the lens context,
// which a line of any other reader is not (it is left at the end of each line).
void refused_lens_line_begins(int reader);
