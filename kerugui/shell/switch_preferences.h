#pragma once
// Where an on/off preference takes effect in the shell.

#include <string>

// The log file asked for: the private folder's "<prefix>log.txt" unless changed.
extern std::string default_log_file_name;
// 1 once the log was opened in this run: opening it again appends.
extern int log_file_opened;

// Called after a switch preference was stored, with its kind of effect.
void apply_switch_preference(int preference, int kind, int value);
// An absolute name is used as it stands; any other is taken within the private folder.
std::string make_log_file_path(const std::string& name, const std::string& private_folder);

void reset_switch_preferences();
