// The ".cdb" file: column formats, field splitting, reading, writing back byte for
// byte, the CRC, imports of plain delimited text, and files that are refused whole.

#include <array>

#include "database_fixture.h"

namespace {

// CRC-16/XMODEM by a lookup table, built apart from the program's bitwise loop.
uint16_t xmodem_by_table(const std::string& bytes) {
  static const std::array<uint16_t, 256> table = [] {
    std::array<uint16_t, 256> t{};
    for (int n = 0; n < 256; ++n) {
      uint16_t r = static_cast<uint16_t>(n << 8);
      for (int k = 0; k < 8; ++k) r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1);
      t[n] = r;
    }
    return t;
  }();
  uint16_t crc = 0;
  for (unsigned char c : bytes) crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ c) & 0xFF]);
  return crc;
}

using file_format = database_test;

TEST(cdb_crc, MatchesTheStandardCheckValueAndATableDrivenCrc) {
  EXPECT_EQ(cdb_crc16("123456789"), 0x31C3);
  for (const std::string& text : std::vector<std::string>{"", "a", ",=lb....cdb3%-12s\n", std::string(300, '\xff')}) {
    EXPECT_EQ(cdb_crc16(text), xmodem_by_table(text)) << text;
  }
  // Continuing a CRC over a second piece equals the CRC of the whole.
  EXPECT_EQ(cdb_crc16("6789", cdb_crc16("12345")), 0x31C3);
}

TEST(cdb_column_spec, GrammarAndTheRecordsItGives) {
  const struct {
    const char* spec;
    int type, width, precision;
    bool hidden, locked, choices;
    const char* format;
    const char* alt;
  } good[] = {
      {"%-12s", cdb_text, 12, 0, false, false, false, "%-12s", "%-12s"},
      {"%h10.4f", cdb_real, 10, 4, true, false, false, "%10.4f", "%10.4f"},
      {"%k5td", cdb_integer, 5, 0, false, true, true, "%5d", "%5d"},
      {"%hk8d", cdb_integer, 8, 0, true, true, false, "%8d", "%8d"},
      {"%kh8d", cdb_integer, 8, 0, true, true, false, "%8d", "%8d"},
      {"%12.8f", cdb_real, 12, 8, false, false, false, "%12.8f", "%12.3e"},
      {"% 5d", cdb_integer, 6, 0, false, false, false, "% 5d", "% 5d"},  // a blank widens by one
      {"%127s", cdb_text, 127, 0, false, false, false, "%127s", "%127s"},
  };
  for (const auto& c : good) {
    cdb_column column;
    bool choices = false;
    ASSERT_TRUE(cdb_parse_column_spec(c.spec, column, choices)) << c.spec;
    EXPECT_EQ(column.type, c.type) << c.spec;
    EXPECT_EQ(column.width, c.width) << c.spec;
    EXPECT_EQ(column.precision, c.precision) << c.spec;
    EXPECT_EQ(column.hidden, c.hidden) << c.spec;
    EXPECT_EQ(column.locked, c.locked) << c.spec;
    EXPECT_EQ(choices, c.choices) << c.spec;
    EXPECT_EQ(column.format, c.format) << c.spec;
    EXPECT_EQ(column.alt_format, c.alt) << c.spec;
    EXPECT_EQ(column.shown_format, "%-" + std::to_string(c.width) + "." + std::to_string(c.width) + "s") << c.spec;
  }
  cdb_column real;
  bool choices = false;
  ASSERT_TRUE(cdb_parse_column_spec("%10.4f", real, choices));
  EXPECT_DOUBLE_EQ(real.real_limit, 1e4);  // 10^(10 - 4 - 2)

  for (const char* bad : {"%5n", "%*d", "%200d", "%128s", "%0d", "%d", "%5", "%hh5d", "%5.2ld", "%-+5d", "%5dx",
                          "5d", "%5.f", "%5tt"}) {
    cdb_column column;
    EXPECT_FALSE(cdb_parse_column_spec(bad, column, choices)) << bad;
  }
}

TEST(cdb_split, FieldsAtDelimitersAndQuotes) {
  using fields = std::vector<std::string>;
  const struct {
    const char* line;
    fields expected;
  } cases[] = {
      {"", {}},
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},               // a trailing delimiter adds no field
      {"a,,", {"a", ""}},
      {",,", {"", ""}},
      {"a,\"\",b", {"a", "b"}},    // a quoted empty field vanishes
      {"\"x,y\",z", {"x", "y", "z"}},
      {" a , b ", {" a ", " b "}},  // blanks stay; the reader trims values
  };
  for (const auto& c : cases) EXPECT_EQ(cdb_split_line(c.line, ','), c.expected) << c.line;
  EXPECT_EQ(cdb_split_line("a;;b", ';'), (fields{"a", "", "b"}));
}

TEST_F(file_format, TheThreeColumnExampleReadsAndWritesBackByteForByte) {
  const std::string text = fixture("three_columns.cdb");
  ASSERT_EQ(load(text), 0);
  const cdb_table& t = cdb.table;
  ASSERT_EQ(t.column_count(), 3);
  EXPECT_EQ(t.columns[0].name, "Name");
  EXPECT_EQ(t.columns[0].shown_format, "%-12.12s");
  EXPECT_TRUE(t.columns[1].hidden);
  EXPECT_DOUBLE_EQ(t.columns[1].real_limit, 10000);
  EXPECT_EQ(t.columns[1].alt_format, "%10.4f");
  EXPECT_TRUE(t.columns[2].locked);
  EXPECT_EQ(t.columns[2].choices, "1=positive,2=negative");
  EXPECT_EQ(t.callback_name, "dbcb_default");
  EXPECT_EQ(t.button_labels[0], "Add");
  EXPECT_EQ(t.button_labels[1], "Sort");
  EXPECT_EQ(t.button_count(), 2);
  EXPECT_EQ(t.end_text, "Stock list");
  EXPECT_EQ(t.shown_rows, 3);
  EXPECT_EQ(t.rows[2][0].s, "Doublet 3");
  EXPECT_DOUBLE_EQ(t.rows[1][1].d, -25);
  EXPECT_EQ(t.rows[1][2].i, 2);
  EXPECT_TRUE(t.show_bars);
  EXPECT_TRUE(t.show_row_numbers);
  EXPECT_EQ(t.first_visible_column, 0);
  EXPECT_EQ(t.columns[2].hide_shift, 1);  // shown second
  EXPECT_EQ(cdb_file_text(t), text);
  EXPECT_FALSE(cdb_table_changed());
  EXPECT_EQ(cdb_write_file(), 0);
  EXPECT_EQ(read(cdb.file_name), text);
}

TEST_F(file_format, EveryChangeTheFileCanShowChangesTheCrc) {
  const std::string text = fixture("three_columns.cdb");
  const std::vector<void (*)(cdb_table&)> changes = {
      [](cdb_table& t) { t.rows[0][0].s = "L0"; },
      [](cdb_table& t) { t.rows[0][1].d += 1e-9; },
      [](cdb_table& t) { t.columns[2].name = "kind"; },
      [](cdb_table& t) { t.show_bars = false; },
      [](cdb_table& t) { t.columns[0].hidden = true; },
      [](cdb_table& t) { t.columns[2].choices += ",3=flat"; },
      [](cdb_table& t) { t.end_text.clear(); },
  };
  for (std::size_t k = 0; k < changes.size(); ++k) {
    ASSERT_EQ(load(text), 0);
    changes[k](cdb.table);
    EXPECT_TRUE(cdb_table_changed()) << k;
  }
  ASSERT_EQ(load(text), 0);
  cdb.leftmost_column = 2;  // the sheet's position is no change
  EXPECT_FALSE(cdb_table_changed());
}

TEST_F(file_format, EdgesOfLinesAndValues) {
  // No newline after the last line: its last character stays; CRLF lines read as LF.
  ASSERT_EQ(load(",=......cdb0%5d%-3s\r\n,,,,,,,,,,,\r\nN,T\r\n12,abcdef\r\n7"), 0);
  const cdb_table& t = cdb.table;
  ASSERT_EQ(t.row_count(), 2);
  EXPECT_EQ(t.rows[0][1].s, "abc");  // cut to the width
  EXPECT_EQ(t.rows[1][0].i, 7);
  EXPECT_EQ(t.rows[1][1].s, "");
  EXPECT_EQ(t.shown_rows, 2);  // 0 in the header: every row

  // Hidden and locked together survive writing and reading.
  ASSERT_EQ(load(",=......cdb0%hk5d\n,,,,,,,,,,,\nN\n1\n"), 0);
  EXPECT_TRUE(cdb.table.columns[0].hidden && cdb.table.columns[0].locked);
  EXPECT_NE(cdb_file_text(cdb.table).find("%hk5d"), std::string::npos);

  // A choice line with an empty entry is written back as it was read, and its entries
  // still split with the empty one counted.
  const std::string gaps = ",=......cdb1%4td\n1=a,,3=c\n,,,,,,,,,,,\nK\n1\n";
  ASSERT_EQ(load(gaps), 0);
  EXPECT_EQ(cdb_file_text(cdb.table), gaps);
  EXPECT_EQ(cdb_split_line(cdb.table.columns[0].choices, ','), (std::vector<std::string>{"1=a", "", "3=c"}));

  // Header, sheet line and headings but no data: one row of zeros.
  ASSERT_EQ(load(",=......cdb0%5d%8.2f%4s\n,,,,,,,,,,,\nA,B,C\n"), 0);
  ASSERT_EQ(cdb.table.row_count(), 1);
  EXPECT_EQ(cdb.table.shown_rows, 1);
  EXPECT_EQ(cdb.table.rows[0][0].i, 0);

  // Short lines fill with zeros, long ones drop their extra fields.
  ASSERT_EQ(load(",=......cdb0%5d%8.2f%4s\n,,,,,,,,,,,\nA,B,C\n 4 \n1,2.5,x,extra\n"), 0);
  EXPECT_EQ(cdb.table.rows[0][0].i, 4);
  EXPECT_DOUBLE_EQ(cdb.table.rows[0][1].d, 0);
  EXPECT_EQ(cdb.table.rows[1][2].s, "x");
  EXPECT_EQ(cdb_row_line(cdb.table, 1), "1,2.5,x");
}

TEST_F(file_format, RefusedFilesLeaveThePreviousTable) {
  const std::string good = fixture("three_columns.cdb");
  std::string too_many_rows = ",=......cdb0%5d\n,,,,,,,,,,,\nN\n";
  for (int k = 0; k <= cdb_max_rows; ++k) too_many_rows += "1\n";
  const struct {
    const char* what;
    std::string text;
    int status;
  } cases[] = {
      {"a conversion outside the grammar", ",=......cdb0%5n\n,,,,,,,,,,,\nN\n1\n", -9998},
      {"a star width", ",=......cdb0%*d\n,,,,,,,,,,,\nN\n1\n", -9998},
      {"width 200", ",=......cdb0%200d\n,,,,,,,,,,,\nN\n1\n", -9998},
      {"no headings line", ",=......cdb0%5d\n,,,,,,,,,,,\n", -9998},
      {"shown rows not a number", ",=......cdbx%5d\n,,,,,,,,,,,\nN\n", -9998},
      {"an empty file", "", -9998},
      {"32768 rows", too_many_rows, -9998},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(load(good, "good.cdb"), 0);
    const std::string name = cdb.file_name;
    cdb.file_name = write("bad.cdb", c.text);
    EXPECT_EQ(cdb_read_file(), c.status) << c.what;
    EXPECT_TRUE(cdb_loaded()) << c.what;
    EXPECT_EQ(cdb_file_text(cdb.table), good) << c.what;
    EXPECT_FALSE(cdb_table_changed()) << c.what;
  }
  // 32767 rows are the most a table holds.
  ASSERT_EQ(load(too_many_rows.substr(0, too_many_rows.size() - 2)), 0);
  EXPECT_EQ(cdb.table.row_count(), cdb_max_rows);
}

TEST_F(file_format, ImportOfDelimitedTextAsksDelimiterAndHeadings) {
  std::string first_line, second_line;
  for (int k = 0; k < 28; ++k) {
    first_line += (k ? ";" : "") + std::string("h") + std::to_string(k);
    second_line += (k ? ";" : "") + std::to_string(k * 1000);
  }
  const std::string text = first_line + "\n" + second_line + "\n";
  scripted_answers() = {';', 0};  // delimiter, then: the first line is not headings
  cdb.file_name = write("plain.txt", text);
  ASSERT_EQ(cdb_read_file(), 0);
  const cdb_table& t = cdb.table;
  ASSERT_EQ(t.column_count(), 28);
  EXPECT_EQ(t.columns[0].name, "A");
  EXPECT_EQ(t.columns[25].name, "Z");
  EXPECT_EQ(t.columns[26].name, "AA");
  EXPECT_EQ(t.columns[27].name, "AB");
  ASSERT_EQ(t.row_count(), 2);
  EXPECT_EQ(t.rows[0][27].s, "h27");  // the first line stays data
  EXPECT_EQ(t.columns[27].width, 5);  // "27000"
  EXPECT_EQ(t.columns[0].width, 3);   // at least 3
  EXPECT_TRUE(t.show_bars && t.show_row_numbers);
  EXPECT_EQ(cdb.file_name, path("plain.cdb"));

  scripted_answers() = {';', 1};
  cdb.file_name = write("plain.txt", text);
  ASSERT_EQ(cdb_read_file(), 0);
  EXPECT_EQ(cdb.table.columns[27].name, "h27");
  EXPECT_EQ(cdb.table.row_count(), 1);

  // A cancelled prompt gives -9999 and keeps what was loaded; a field over 73 characters -17.
  scripted_answers() = {';'};
  cdb.file_name = write("plain.txt", text);
  EXPECT_EQ(cdb_read_file(), -9999);
  EXPECT_EQ(cdb.table.columns[27].name, "h27");
  scripted_answers() = {','};
  cdb.file_name = write("long.txt", "a," + std::string(74, 'x') + "\n");
  EXPECT_EQ(cdb_read_file(), -17);
}

TEST_F(file_format, SavesReplaceTheFileWholeOrNotAtAll) {
  const std::string text = fixture("three_columns.cdb");
  ASSERT_EQ(load(text), 0);
  cdb.table.rows[0][0].s = "New";
  // A folder where the file should be: the write fails and the folder keeps its file.
  std::filesystem::create_directory(path("busy.cdb"));
  write("busy.cdb/inside", "kept");
  cdb.file_name = path("busy.cdb");
  EXPECT_EQ(cdb_write_file(), -9998);
  EXPECT_EQ(read(path("busy.cdb/inside")), "kept");
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder_)) ++entries;
  EXPECT_EQ(entries, 2);  // t.cdb and busy.cdb
}

}  // namespace
