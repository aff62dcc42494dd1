#pragma once
// The record through which the shell and the run time reach the optics application, and
// the program identity it carries.

#include <cstdint>

struct program_hook_record {
  const char* version_text;
  const char* program_title;
  const char* app_prefix;
  // Non-zero cancels the exit.
  int (*exit_hook)();
  int (*switch_setter)(int preference, int on);
  void* (*pref_value_hook)(int code, std::int32_t* kind);
  void* (*lens_item_hook)(int code, int first, int second);
  void* (*computed_variable_hook)(int code);
  // Fills the 16 status-bar fields; returns the number of the last one filled.
  int (*status_bar_hook)(char (*fields)[128]);
};

extern const program_hook_record program_hooks;
