#include "shell/layout_report.h"

#include <algorithm>

#include "base/base.h"
#include "textout/textout.h"

namespace {

std::string formatted(const heading_part& part, int argument) {
  std::string text(static_cast<std::size_t>(std::max(part.blanks, 0)), ' ');
  const char* message = part.message != 0 ? msg_lookup(part.message, nullptr) : nullptr;
  if (message) text += format_message(message, {argument});
  if (part.line_end) text += '\n';
  return text;
}

// The heading with `count` items of a layout of repeated columns, as it is printed.
std::string heading_text(const column_layout& layout, int count) {
  std::string text;
  for_each_heading_part(layout, 0, count,
                        [&text](const heading_part& part, int argument) { text += formatted(part, argument); });
  return text;
}

void describe(const column_layout& layout, int count, std::string& report) {
  report += "layout " + std::string(layout.name);
  if (layout.repeated > 0) report += " #" + std::to_string(count);
  report += "\n";
  const std::string heading = heading_text(layout, count);
  for (std::size_t start = 0; start <= heading.size();) {
    const std::size_t end = std::min(heading.find('\n', start), heading.size());
    report += "heading " + heading.substr(start, end - start) + "\n";
    start = end + 1;
  }
  report += "rows " + std::string(layout.rows) + "\n";
  for (std::size_t j = 0; j < layout.lines.size(); ++j) {
    const layout_line& line = layout.lines[j];
    report += "line " + std::to_string(line.indent) + "\n";
    int first = line.indent;
    for (std::size_t c = 0; c < line.columns.size(); ++c) {
      const layout_column& column = line.columns[c];
      const bool repeats = layout.repeated > 0 && j + 1 == layout.lines.size() && c + 1 == line.columns.size();
      for (int item = 1; item <= (repeats ? count : 1); ++item) {
        const std::string heading = repeats ? format_message(column.heading, {item}) : std::string(column.heading);
        report += "column " + std::to_string(first) + " " + std::to_string(column.width) + " " + heading + "\n";
        first += column.width;
      }
    }
  }
}

}  // namespace

// One block per layout: its name, a line per heading line, the rows' pattern, and per line
// of the rows a line with the characters before its columns and a line per column with its
// first character, its width and its heading. A layout of repeated columns gives a block per
// number of items, its name followed by " #" and the number.
std::string describe_column_layouts() {
  std::string report;
  for (const column_layout* layout : column_layouts()) {
    for (int count = 1; count <= std::max(layout->repeated, 1); ++count) describe(*layout, count, report);
  }
  return report;
}
