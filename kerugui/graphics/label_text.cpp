// Message texts serve as control labels too; what marks them up for plots and text windows
// has no meaning on a control.

#include <cctype>

#include "graphics/gfx_window.h"

int clean_label_text(std::string& text) {
  int breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '@') {
      text[i] = ' ';
    } else if (c == '\n') {
      text[i] = ' ';
      ++breaks;
    } else if (c == '\\') {
      text[i] = ' ';
      while (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) text[++i] = ' ';
    }
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (!text.empty() && text.back() == ':') text.pop_back();
  return breaks;
}
