#pragma once
// The workbench program: start-up, main loop and exit code.

// Runs the program and returns its exit code: 1 when the main loop ran, 0 when start-up
// ended early (also after a command-line error), 1 when the user gave up on the INI file's
// folders. The program proper ends its process when it returns (ends_process): what Qt
// frees on the way out is left to the system; a caller that goes on running passes false.
int shell_main(int argc, char** argv, bool ends_process = false);
