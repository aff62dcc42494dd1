#pragma once
// The texts of the status bar's 16 fields, composed from the field codes of preference 19
// (switches, lens modes and units, paraxial quantities, folders, open files, the user's own
// texts).

constexpr int status_field_count = 16;
constexpr int status_text_size = 128;

// With fields: fills all 16 and returns the number (from 1) of the last that got a text, 0
// when none did. Without: runs the procedure configure_status_bar and returns 0.
int status_bar_callback(char (*fields)[status_text_size]);
