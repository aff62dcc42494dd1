#include "shell/layout_report.h"

#include <algorithm>

#include "base/base.h"
#include "textout/textout.h"

namespace {

std::string formatted(const heading_part& part, int argument) {
  std::string text(static_cast<std::size_t>(std::max(part.blanks_before(argument), 0)), ' ');
  const char* message = part.message != 0 ? msg_lookup(part.message, nullptr) : nullptr;
  if (message) text += format_message(message, {argument, argument});
  if (part.line_end) text += '\n';
  return text;
}

// The heading over `count` items from item `first` on of a layout of repeated columns, as it
// is printed.
std::string heading_text(const column_layout& layout, int first, int count) {
  std::string text;
  for_each_heading_part(layout, first, count,
                        [&text](const heading_part& part, int argument) { text += formatted(part, argument); });
  return text;
}

void describe(const column_layout& layout, int first, int count, std::string& report) {
  report += "layout " + std::string(layout.name);
  if (layout.continues) report += " from " + std::to_string(first + 1);
  if (layout.repeated > 0) report += " #" + std::to_string(count);
  report += "\n";
  const std::string heading = heading_text(layout, first, count);
  for (std::size_t start = 0; start <= heading.size();) {
    const std::size_t end = std::min(heading.find('\n', start), heading.size());
    report += "heading " + heading.substr(start, end - start) + "\n";
    start = end + 1;
  }
  report += "rows " + std::string(layout.rows) + "\n";
  for (const layout_line& line : layout.lines) {
    report += "line " + std::to_string(line.indent) + "\n";
    int at = line.indent;
    for (std::size_t c = 0; c < line.columns.size(); ++c) {
      const layout_column& column = line.columns[c];
      const bool repeats = layout.repeated > 0 && c + 1 == line.columns.size();
      const int from = repeats ? first + layout.named : 0, to = repeats ? first + count : 1;
      for (int item = from; item < to; ++item) {
        const std::string heading =
            repeats ? format_message(column.heading, {item + 1, item + 1}) : std::string(column.heading);
        report += "column " + std::to_string(at) + " " + std::to_string(column.width) + " " + heading + "\n";
        at += column.width;
      }
    }
  }
}

// Every heading a layout prints: one per number of items of each block it heads.
void describe_all(const column_layout& layout, std::string& report) {
  const int per_block = std::max(layout.repeated, 1);
  const int items = layout.continues ? layout.continues() : per_block;
  for (int first = layout.continues ? per_block : 0; first < items; first += per_block) {
    for (int count = std::max(layout.named, 1); count <= std::min(per_block, items - first); ++count)
      describe(layout, first, count, report);
  }
}

}  // namespace

// One block per layout: its name, a line per heading line, the rows' pattern, and per line
// of the rows a line with the characters before its columns and a line per column with its
// first character, its width and its heading. A layout of repeated columns gives a block per
// number of items, its name followed by " #" and the number; one that continues another, a
// block per first item and number of items, " from " and the first item's number before it.
std::string describe_column_layouts() {
  std::string report;
  for (const column_layout* layout : column_layouts()) describe_all(*layout, report);
  return report;
}
