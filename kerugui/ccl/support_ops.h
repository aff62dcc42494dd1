#pragma once
#include <string>

// Small operations every built-in may call: the program's message box, help topics and the
// run of the user's hook procedure after a failure. Typed results are in ccl_values.h.

int rt_message_box(const char* text);
int ccl_show_help_topic(int kind, int argument);
// The page of a command's help: "cmd" with the name's first letter as folder.
std::string command_help_page(const std::string& name);
int ccl_call_hook();
int ccl_call_hook_with(int code);
