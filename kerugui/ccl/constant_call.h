#pragma once
// What a compiled text does, read from its code before any of it runs: whether it is one
// call of one command whose arguments are all written out.

// The command the code from code up to end calls, when the code is one statement that is one
// call of a command whose every argument is a number (with a sign), a text written in the
// line, or left out; -1 for any other code (a function or procedure called anywhere, a
// variable, an operator, a value asked for, a second statement, a block).
int ccl_constant_command(const unsigned char* code, const unsigned char* end);
