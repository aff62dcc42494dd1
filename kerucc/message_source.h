#pragma once
// kerumsgc: compiles the program's own message sources into message files at build time.
//
//   kerumsgc runtime  <source> <output.amo> [<compiler message file>]
//   kerumsgc compiler <source> <output.amo> [<compiler message file>]
//
// Returns the exit code: 0, or 8 with a message when no file was written.
int run_message_source_build(int argc, const char* const* argv);
