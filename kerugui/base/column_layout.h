#pragma once
// The heading rows of a listing or sheet and the columns under them, told once. A listing
// prints its heading through its layout; the columns say where its rows put each value and
// which heading names it. The suite reads every layout back from the running program and
// holds the heading rows of the sessions, and the rows under them, to it: each cell inside
// one column, each column under a heading of its own.

#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

// One piece of a heading: blanks, then a message (none when 0) with its number wherever the
// message shows one (a label may show it twice: "WV2/WW2"), then the end of the line when a
// second heading line follows. A label whose field keeps one width whatever its number's
// digits takes its blanks from `blanks_for` instead.
struct heading_part {
  int blanks = 0;
  int message = 0;
  int argument = 0;
  bool line_end = false;
  int (*blanks_for)(int number) = nullptr;

  int blanks_before(int number) const { return blanks_for ? blanks_for(number) : blanks; }
};

// A column: the words of its heading as the heading shows them, and the characters its
// cells take. The columns of a line follow one another without gaps.
struct layout_column {
  std::string_view heading;
  int width;
};

// Columns of one width, one per heading: real fields of the listings take a blank and eleven
// characters.
std::vector<layout_column> equal_columns(int width, std::initializer_list<std::string_view> headings);

// One line of the heading and of every row: the characters before the first column, which
// no cell takes, and the columns.
struct layout_line {
  int indent;
  std::vector<layout_column> columns;
};

class column_layout {
 public:
  // Rows: a regular expression (ECMAScript) that the first line of every row under the
  // heading matches from its first character; a row has as many lines as the heading.
  column_layout(std::string_view name, std::vector<heading_part> heading, std::string_view rows,
                std::vector<layout_column> columns, int indent = 0);
  column_layout(std::string_view name, std::vector<heading_part> heading, std::string_view rows,
                std::vector<layout_line> lines);
  // A row of one column per item (per wavelength, say) up to `repeated` of them: the
  // heading's last part and each line's last column stand once per item, the part's number
  // and the column's heading (a format showing the number once or twice) counting the items
  // from 1. The first `named` items are named by the heading's other parts already (their
  // columns stand before the repeated one). A layout that `continues` another heads the
  // blocks that follow the first `repeated` items, each of up to `repeated` items, up to as
  // many items as the function gives.
  column_layout(std::string_view name, std::vector<heading_part> heading, std::string_view rows,
                std::vector<layout_column> columns, int indent, int repeated);
  column_layout(std::string_view name, std::vector<heading_part> heading, std::string_view rows,
                std::vector<layout_line> lines, int repeated, int named, int (*continues)() = nullptr);
  column_layout(const column_layout&) = delete;
  column_layout& operator=(const column_layout&) = delete;

  std::string_view name;
  std::vector<heading_part> heading;
  std::string_view rows;
  std::vector<layout_line> lines;
  int repeated = 0;
  int named = 0;
  int (*continues)() = nullptr;
};

// Every layout of the program, in the order they were made.
const std::vector<const column_layout*>& column_layouts();

// The heading's pieces in their order, each with the number it shows: a layout of repeated
// columns gives its last part for the items of `count` from item `first` on (counted from
// 0) that its other parts do not name, each with its item's number counted from 1.
void for_each_heading_part(const column_layout& layout, int first, int count,
                           const std::function<void(const heading_part&, int argument)>& visit);

// Prints the heading's pieces; the caller ends the last line (as a sheet ends its own).
void print_column_headings(const column_layout& layout, int first = 0, int count = 1);
