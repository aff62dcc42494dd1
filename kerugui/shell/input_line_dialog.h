#pragma once
// The one-line input box that answers a question asked while a window's menu or a cell's
// activation is being handled.

#include <string>

// A question without a choice list while a graphics or text window's menu request or a
// cell's activation runs; the box is the cell's when no window's menu asks.
bool input_box_wanted();
bool input_box_at_cell();
// Runs the box with the prompt and the text shown (the default); true with the trimmed
// line in answer on OK, false on Cancel.
bool input_line_dialog(const std::string& prompt, const std::string& shown, std::string& answer);
// The line without the blanks and control characters around it.
std::string trim_blanks(const std::string& line);
// The answer in the line: blanks and control characters around it and one pair of double
// quotes taken off (a closing quote after a backslash stays).
std::string trim_input_line(const std::string& line);
