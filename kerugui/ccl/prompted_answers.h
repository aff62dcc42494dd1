#pragma once
// The answers given to an argument's prompt, handed to the history so that a line typed with
// "?" is kept with them: the text output installs the receiver; without it they are dropped.

// text is the answer as typed; quoted is non-zero for an argument written in double quotes.
extern void (*ccl_keep_prompted_answer)(const char* text, int quoted);
