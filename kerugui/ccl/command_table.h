#pragma once
// The command table file: extra data of some commands (dialog form, spreadsheet rows,
// texts under two-letter keys), read one record at a time into a shared buffer.

#include <array>

constexpr int ctable_record_size = 2608;

extern std::array<unsigned char, ctable_record_size> ctable_record;
extern int ctable_command;

int ccl_ctable_entry(int command);
// The text stored under a two-character key in the current record, or null.
const char* command_text_by_key(char first, char second);
void ccl_reset_command_table();
