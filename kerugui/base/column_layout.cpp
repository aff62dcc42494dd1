#include "base/column_layout.h"

#include <utility>

#include "base/report_sink.h"

namespace {

std::vector<const column_layout*>& registry() {
  static std::vector<const column_layout*> layouts;
  return layouts;
}

}  // namespace

column_layout::column_layout(std::string_view name_, std::vector<heading_part> heading_, std::string_view rows_,
                             std::vector<layout_column> columns, int indent)
    : column_layout(name_, std::move(heading_), rows_, std::vector<layout_line>{{indent, std::move(columns)}}) {}

column_layout::column_layout(std::string_view name_, std::vector<heading_part> heading_, std::string_view rows_,
                             std::vector<layout_line> lines_)
    : name(name_), heading(std::move(heading_)), rows(rows_), lines(std::move(lines_)) {
  registry().push_back(this);
}

column_layout::column_layout(std::string_view name_, std::vector<heading_part> heading_, std::string_view rows_,
                             std::vector<layout_column> columns, int indent, int repeated_)
    : column_layout(name_, std::move(heading_), rows_, std::move(columns), indent) {
  repeated = repeated_;
}

column_layout::column_layout(std::string_view name_, std::vector<heading_part> heading_, std::string_view rows_,
                             std::vector<layout_line> lines_, int repeated_, int named_, int (*continues_)())
    : column_layout(name_, std::move(heading_), rows_, std::move(lines_)) {
  repeated = repeated_;
  named = named_;
  continues = continues_;
}

std::vector<layout_column> equal_columns(int width, std::initializer_list<std::string_view> headings) {
  std::vector<layout_column> columns;
  for (std::string_view heading : headings) columns.push_back({heading, width});
  return columns;
}

const std::vector<const column_layout*>& column_layouts() { return registry(); }

void for_each_heading_part(const column_layout& layout, int first, int count,
                           const std::function<void(const heading_part&, int argument)>& visit) {
  for (std::size_t k = 0; k < layout.heading.size(); ++k) {
    const heading_part& part = layout.heading[k];
    if (layout.repeated > 0 && k + 1 == layout.heading.size()) {
      for (int item = first + layout.named; item < first + count; ++item) visit(part, item + 1);
    } else {
      visit(part, part.argument);
    }
  }
}

void print_column_headings(const column_layout& layout, int first, int count) {
  for_each_heading_part(layout, first, count, [](const heading_part& part, int argument) {
    if (part.blanks_before(argument) > 0) sink::print_blanks(part.blanks_before(argument));
    if (part.message != 0) sink::msg_print(part.message, {argument, argument});
    if (part.line_end) sink::print_newline();
  });
}
