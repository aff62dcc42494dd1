#include "shell/fit_lines.h"

namespace {

struct piece {
  std::string gap;  // the blanks before it, as they stood
  std::string text;
};

// The text cut where blanks run: at runs of `least` blanks or more.
std::vector<piece> cut(const std::string& text, std::size_t least) {
  std::vector<piece> pieces;
  std::size_t at = text.find_first_not_of(' ');
  std::string gap;
  while (at != std::string::npos) {
    std::size_t end = at;
    for (;;) {
      end = text.find(' ', end);
      if (end == std::string::npos) break;
      const std::size_t next = text.find_first_not_of(' ', end);
      if (next == std::string::npos || next - end >= least) break;
      end = next;
    }
    pieces.push_back({gap, text.substr(at, end == std::string::npos ? std::string::npos : end - at)});
    if (end == std::string::npos) break;
    const std::size_t next = text.find_first_not_of(' ', end);
    gap = text.substr(end, next == std::string::npos ? 0 : next - end);
    at = next;
  }
  return pieces;
}

void pack(const std::vector<piece>& pieces, int width, const std::function<int(const std::string&)>& measure,
          bool by_words, std::vector<std::string>& lines) {
  std::string line;
  for (const piece& p : pieces) {
    if (!line.empty() && measure(line + p.gap + p.text) <= width) {
      line += p.gap + p.text;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    if (by_words && measure(p.text) > width) {
      pack(cut(p.text, 1), width, measure, false, lines);
      continue;
    }
    line = p.text;
  }
  if (!line.empty()) lines.push_back(line);
}

}  // namespace

std::vector<std::string> fit_lines(const std::string& text, int width,
                                   const std::function<int(const std::string&)>& measure) {
  std::vector<std::string> lines;
  pack(cut(text, 2), width, measure, true, lines);
  return lines;
}

std::string fit_text(const std::string& text, int width, const std::function<int(const std::string&)>& measure) {
  std::string joined;
  for (const std::string& line : fit_lines(text, width, measure)) joined += (joined.empty() ? "" : "\n") + line;
  return joined;
}
