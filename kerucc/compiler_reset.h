#pragma once
// Puts every process-wide state of the message-string compiler back to that of a fresh
// process: argument values, sources, lexer, macro store, message table, error count and
// the compiler message file. For tests.
void ResetMessageCompiler();
