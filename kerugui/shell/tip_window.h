#pragma once
// The tip of the day: tips read from "hlp/<prefix>tips.txt" of the public folder, shown one
// at a time in a small window that starts at the tip after the one last shown.

#include <cstdint>
#include <string>
#include <vector>

#include "base/base.h"

// One tip per line; lines shorter than two characters are left out, and a line longer
// than 384 characters goes on as the next tip.
std::vector<std::string> read_tips(const std::string& path);
// The tip shown first for a stored start number.
int first_tip(int start_number, int count);

// Opens the tip window (at_startup: opened by the main loop, which then runs the start-up
// command when the window closes). Headless the window shows its tip on standard error and
// takes one scripted dialog answer: ','-separated "next", "check" and "close" (no answer
// closes it).
void open_tip_window(bool at_startup);
// At a start that named neither a lens nor a start-up command: the tip window when the
// tips-at-start switch is on and there is a desktop to show it on, else the stored start-up
// command.
void greet_at_start();
// Built-in of the tip command.
int tip_command();
void reset_tip_window();
