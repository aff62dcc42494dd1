#pragma once
// Names of commands, functions and lists: bisection over the sorted name index of the
// definition file (and the list name index of the list file, which has the same layout).

#include <string>
#include <vector>

constexpr int ccl_max_name_length = 47;

// True when an index holds its count, its offset and id words, and names that end inside it.
bool ccl_name_index_usable(const std::vector<unsigned char>& index);

int find_name_id(const std::vector<unsigned char>& table, const char* name);
int ccl_find_command(const char* text);
int ccl_find_command_in_context(const char* text, int letter);
const char* command_title_name(int id);
// The name a report shows for a command or function: the name the compiled text last
// called it by, as written there (the one the user typed, not another alias of the index).
// One called only from code compiled beforehand (a procedure) or run by number gets the
// shorter of its names, the one a user types (surface, not current_surface; sno, not the
// numbered form's base sno_).
const char* command_report_name(int id);
void ccl_remember_call_name(int id, const std::string& written);
// New definitions may give the ids other commands: the names remembered go.
void ccl_forget_call_names();
const char* command_full_name(int id);
const char* command_abbreviation(int id);
// The same in a buffer the caller may change.
char* command_name_short(int command);
int ccl_find_list(const char* name, int menu);
// The preset part of a menu or button text: from the keyword of message -238 up to the
// first ";" after it, as the text has it. The keyword is found in any case within the first
// 255 characters; the result is empty when the text holds no keyword with a ";" after it.
std::string ccl_preset_part(const char* text);
// The availability rule of the command a line begins with, after its preset part.
int ccl_command_line_rule(const char* line);
// Whether the command a line begins with may run now: a line naming no command, a
// function or a command without an availability rule always may; otherwise its rule
// decides.
bool ccl_command_text_available(const char* line);
void ccl_reset_name_lookup();
