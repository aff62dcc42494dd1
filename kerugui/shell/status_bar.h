#pragma once
// The frame's status bar: the texts of the status-bar callback, redrawn only when one of
// them changed, in parts as wide as their texts.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Messages.h"

constexpr int status_bar_fields = 16;

// The texts last shown; take() keeps new texts and says whether any changed (a text is cut
// to 127 characters before it is compared).
struct status_text_cache {
  std::array<std::string, status_bar_fields> texts;
  bool take(const std::array<std::string, status_bar_fields>& now);
};

// The right edges of the parts of the first count texts (empty ones left out): each as wide
// as its text + padding + extra, with gap between parts; a part that would pass the client's
// right edge reaches to the bar's end (-1) and is the last. The texts of the parts go to shown.
std::vector<int> status_part_edges(const std::array<std::string, status_bar_fields>& texts, int count,
                                   const std::function<int(const std::string&)>& width, int gap, int extra,
                                   int client_right, std::vector<std::string>& shown);

// The bar of the frame, made with the frame (or on the first update where there is none yet).
extern platform::Window status_bar;
// Shows the texts when they changed; true when the bar was redrawn.
bool update_status_bar(int count, const std::array<std::string, status_bar_fields>& texts);
// The texts of the bar's parts, for headless sessions.
std::vector<std::string> status_bar_texts();
// The main loop's pass: the callback's texts while the status bar is switched on.
void refresh_status_bar();
void reset_status_bar();
