#pragma once
// The database's commands inside the text output: file commands, menu actions, the sheet
// commands and the choice-list built-ins.

#include <string>
#include <vector>

#include "textout/database/cdb_table.h"

// Commands 248 and 249: the change question, then read the named file (empty: ask).
int cdb_new_or_open(const std::string& name);
int cdb_save_command();
int cdb_save_as_command();
int cdb_close_command(int keep_changes);
// The database's file dialog (save or open) in folder, offering file_name; status_cancelled when
// cancelled.
int cdb_choose_file(bool save, const std::string& folder, const std::string& file_name, std::string& path);
// Column command T: the current column takes its choices from a column of a list file.
int cdb_choices_from_list_file(int column);
// The columns of the last list file that have the given type.
std::vector<int> cdb_list_file_columns(int type);
// Command 241.
int cdb_menu_action_command(int action);
// Commands 221 to 223: opening the sheet and moving its cursor.
int cdb_sheet_command(int command);
// Slot 56: a ".cdb" file as a source of choice lists.
int cdb_resolve_path(const std::string& name, int column);
void register_database_choice_lists();
