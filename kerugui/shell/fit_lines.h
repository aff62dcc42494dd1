// A one-line text laid out in lines no wider than a window's room, for the texts a window
// shows in a proportional font (the preview window's status line, the About window).
#pragma once

#include <functional>
#include <string>
#include <vector>

// The text's parts set apart by two or more blanks stay together on a line where they
// fit, joined as they were; a part wider than the room is broken at its blanks; a word
// wider than the room stands alone. Blanks at either end are dropped.
std::vector<std::string> fit_lines(const std::string& text, int width,
                                   const std::function<int(const std::string&)>& measure);

// The lines joined by line breaks.
std::string fit_text(const std::string& text, int width, const std::function<int(const std::string&)>& measure);
