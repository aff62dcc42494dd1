#include "shell/layout_report.h"

#include <algorithm>

#include "base/base.h"
#include "textout/textout.h"

namespace {

std::string heading_text(const column_layout& layout) {
  std::string text;
  for (const heading_part& part : layout.heading) {
    text.append(static_cast<std::size_t>(std::max(part.blanks, 0)), ' ');
    const char* message = part.message != 0 ? msg_lookup(part.message, nullptr) : nullptr;
    if (message) text += format_message(message, {part.argument});
    if (part.line_end) text += '\n';
  }
  return text;
}

}  // namespace

// One block per layout: its name, a line per heading line, the rows' pattern, and per line
// of the rows a line with the characters before its columns and a line per column with its
// first character, its width and its heading.
std::string describe_column_layouts() {
  std::string report;
  for (const column_layout* layout : column_layouts()) {
    report += "layout " + std::string(layout->name) + "\n";
    const std::string heading = heading_text(*layout);
    for (std::size_t start = 0; start <= heading.size();) {
      const std::size_t end = std::min(heading.find('\n', start), heading.size());
      report += "heading " + heading.substr(start, end - start) + "\n";
      start = end + 1;
    }
    report += "rows " + std::string(layout->rows) + "\n";
    for (const layout_line& line : layout->lines) {
      report += "line " + std::to_string(line.indent) + "\n";
      int first = line.indent;
      for (const layout_column& column : line.columns) {
        report += "column " + std::to_string(first) + " " + std::to_string(column.width) + " " +
                  std::string(column.heading) + "\n";
        first += column.width;
      }
    }
  }
  return report;
}
