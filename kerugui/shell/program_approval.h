#pragma once
// A program named by a setting (the text editor) runs only as the user chose it. The settings
// file is written back at every quit with what it held, so a value planted in it by hand or
// by a copied file would run at every start; such a value is shown to the user first.

#include <string>

// Takes note of the program settings as the settings file gave them at start.
void note_program_settings_as_read();
// The program settings the user set in this run, as the settings file is written with them:
// they are allowed at later starts, because the program wrote them.
void remember_program_settings_set();
// Whether the command line of the program setting at pref_index may start: set by the user
// in this run, or allowed before, or allowed now through the question that shows it (whose
// unanswered default is not to start). A line allowed is remembered for later starts in the
// per-user folder, apart from the settings file it guards.
bool program_setting_allowed(int pref_index, const std::string& line);
