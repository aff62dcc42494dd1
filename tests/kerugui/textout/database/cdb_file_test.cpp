// The ".cdb" file: column formats, field splitting, number texts, reading, writing back
// byte for byte, the change test, imports of plain delimited text, and files that are
// refused whole.

#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "database_fixture.h"
#include "printf_full_precision.h"

namespace {

// CRC-16/XMODEM, the 16-bit sum a change test could use instead of the text itself.
uint16_t xmodem(const std::string& bytes) {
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

  for (const char* bad :
       {"%5n", "%*d", "%200d", "%128s", "%0d", "%d", "%5", "%hh5d", "%5.2ld", "%-+5d", "%5dx", "5d", "%5.f", "%5tt"}) {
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
      {"a,", {"a"}},  // a trailing delimiter adds no field
      {"a,,", {"a", ""}},
      {",,", {"", ""}},
      {"a,\"\",b", {"a", "b"}},  // a quoted empty field vanishes
      {"\"x,y\",z", {"x", "y", "z"}},
      {" a , b ", {" a ", " b "}},  // blanks stay; the reader trims values
  };
  for (const auto& c : cases) EXPECT_EQ(cdb_split_line(c.line, ','), c.expected) << c.line;
  EXPECT_EQ(cdb_split_line("a;;b", ';'), (fields{"a", "", "b"}));
}

// Splitting as the format describes it: a marker (code 1) before a leading delimiter and
// between two delimiters, then runs of separators taken as one, a field that is the marker
// standing for an empty one; the program splits without building the marked line.
std::vector<std::string> split_by_markers(const std::string& line, char delimiter) {
  std::string marked;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == delimiter && (i == 0 || line[i - 1] == delimiter)) marked += '\1';
    marked += line[i];
  }
  std::vector<std::string> fields;
  std::string field;
  for (const char c : marked + delimiter) {
    if (c != delimiter && c != '"') {
      field += c;
    } else if (!field.empty()) {
      fields.push_back(field == "\1" ? "" : field);
      field.clear();
    }
  }
  return fields;
}

TEST(cdb_split, AgreesWithTheMarkedLineOnRandomLines) {
  std::mt19937 random(7);
  const std::string alphabet = ",;\"\1a b";
  for (const char delimiter : {',', ';', '"', '\1'}) {
    for (int k = 0; k < 3000; ++k) {
      std::string line;
      for (int n = static_cast<int>(random() % 12); n > 0; --n) line += alphabet[random() % alphabet.size()];
      EXPECT_EQ(cdb_split_line(line, delimiter), split_by_markers(line, delimiter))
          << int(delimiter) << " [" << line << "]";
    }
  }
}

// Numbers are read without strtod where a text is a plain decimal; every text must still
// give strtod's and strtoll's value, bit for bit.
TEST(cdb_numbers, TextsReadAsStrtodAndStrtollReadThem) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "-0.0",
                                    "5.",
                                    ".5",
                                    "-.5",
                                    "007",
                                    "12.50",
                                    "1e5",
                                    "1E-3",
                                    "+5",
                                    "0x1A",
                                    "0x1p3",
                                    "inf",
                                    "-nan",
                                    "1e400",
                                    "1e-400",
                                    "4.9e-324",
                                    "-",
                                    ".",
                                    "",
                                    "1,5",
                                    "12abc",
                                    "9007199254740993",
                                    "9007199254740992.5",
                                    "123456789012345678901",
                                    "0.1234567890123456789",
                                    "2147483647",
                                    "2147483648",
                                    "-2147483648",
                                    "-2147483649",
                                    "99999999999",
                                    "4294967296",
                                    "-4294967297",
                                    "1.5.2",
                                    "--1"};
  std::mt19937_64 random(11);
  for (int k = 0; k < 20000; ++k) {
    // Decimals of every length up to 20 digits, the point anywhere.
    std::string digits;
    for (int n = 1 + static_cast<int>(random() % 20); n > 0; --n) digits += static_cast<char>('0' + random() % 10);
    digits.insert(random() % (digits.size() + 1), ".");
    texts.push_back((random() % 2 ? "-" : "") + digits);
  }
  for (const std::string& text : texts) {
    const double expected = std::strtod(text.c_str(), nullptr);
    const double read = cdb_parse_real(text);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(read) && std::signbit(read) == std::signbit(expected)) << text;
    } else {
      EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << ": " << read << " against " << expected;
    }
    const long long whole = std::strtoll(text.c_str(), nullptr, 10);
    EXPECT_EQ(cdb_parse_int(text), static_cast<int32_t>(std::clamp<long long>(whole, INT32_MIN, INT32_MAX))) << text;
  }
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

TEST_F(file_format, EveryChangeTheFileCanShowIsAChange) {
  const std::string text = fixture("three_columns.cdb");
  const std::vector<void (*)(cdb_table&)> changes = {
      [](cdb_table& t) { t.rows[0][0].s = "L0"; },      [](cdb_table& t) { t.rows[0][1].d += 1e-9; },
      [](cdb_table& t) { t.columns[2].name = "kind"; }, [](cdb_table& t) { t.show_bars = false; },
      [](cdb_table& t) { t.columns[0].hidden = true; }, [](cdb_table& t) { t.columns[2].choices += ",3=flat"; },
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

// A 16-bit sum of the text would call this change none ("Doublet 3" and "DoubNaT 3" give
// the same CRC-16/XMODEM over the whole file), and closing would drop it unasked.
TEST_F(file_format, AChangeWhoseTextSumsAlikeIsStillAChange) {
  const std::string text = fixture("three_columns.cdb");
  std::string changed = text;
  changed.replace(changed.find("Doublet 3"), 9, "DoubNaT 3");
  ASSERT_EQ(xmodem(text), xmodem(changed));
  ASSERT_EQ(load(text), 0);
  cdb.table.rows[2][0].s = "DoubNaT 3";
  ASSERT_EQ(cdb_file_text(cdb.table), changed);
  EXPECT_TRUE(cdb_table_changed());
}

// A file not in the writer's form: numbers written otherwise, blanks around values, CRLF
// line ends and no newline at the end. Unchanged it asks nothing; a change counts, and
// undoing it counts as none; after a save the text saved is what counts.
TEST_F(file_format, AFileInAnotherFormIsJudgedByWhatItsTableWrites) {
  const std::string text = ",=......cdb0%5d%8.2f%-6s\r\nA,,,,,,,,,,,\r\nN,X,T\r\n007, 12.50 ,ab\r\n-3,1e2,c";
  ASSERT_EQ(load(text), 0);
  EXPECT_FALSE(cdb_table_changed());
  EXPECT_FALSE(cdb_table_changed());  // asked again, once the table's own text is known
  cdb.table.rows[0][1].d = 12.75;
  EXPECT_TRUE(cdb_table_changed());
  cdb.table.rows[0][1].d = 12.5;
  EXPECT_FALSE(cdb_table_changed());

  // The table's own text as the file: the same, whichever way it is reached.
  const std::string own = cdb_file_text(cdb.table);
  EXPECT_EQ(own, ",=......cdb2%5d%8.2f%-6s\nA,,,,,,,,,,,\nN,X,T\n7,12.5,ab\n-3,100.0,c\n");
  ASSERT_EQ(load(own), 0);
  EXPECT_FALSE(cdb_table_changed());
  cdb.table.rows[1][2].s = "d";
  EXPECT_TRUE(cdb_table_changed());
  ASSERT_EQ(cdb_write_file(), 0);
  EXPECT_FALSE(cdb_table_changed());
  EXPECT_EQ(read(cdb.file_name), cdb_file_text(cdb.table));
}

// The first line where two texts differ, both versions; empty when they are the same.
std::string first_difference(const std::string& a, const std::string& b) {
  std::istringstream in_a(a), in_b(b);
  std::string line_a, line_b;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
    const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
    if (!more_a && !more_b) return a == b ? "" : "the line ends";
    if (more_a != more_b || line_a != line_b) return "line " + std::to_string(n) + ": " + line_a + " | " + line_b;
  }
}

// A table of every kind of column format, filled with random values, written, read back
// and written again: each data line is printf's "%d" and full-precision texts joined by
// the delimiter, the second text is the first byte for byte, and the values read back are
// strtod's and strtol's values of the texts.
TEST_F(file_format, RandomTablesOfEveryFormatMakeTheRoundTrip) {
  const std::vector<std::string> specs = {"%5d",    "%-8d",  "% 6d",  "%12.4f", "%h10.8f", "%-9.2f",
                                          "% 7.3f", "%1.0f", "%-12s", "%k5s",   "%hk3d",   "%20.13f"};
  std::string header = ",=lb....cdb400";
  std::string names;
  for (std::size_t c = 0; c < specs.size(); ++c) {
    header += specs[c];
    names += (c ? "," : "") + std::string("C") + std::to_string(c);
  }
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> exponent(-7, 7);
  std::string text = header + "\n,,,,,,,,,,,\n" + names + "\n";
  std::vector<std::vector<std::string>> expected_fields;
  for (int r = 0; r < 400; ++r) {
    std::vector<std::string> fields;
    for (const std::string& spec : specs) {
      char field[64];
      if (spec.back() == 'd') {
        std::snprintf(field, sizeof field, "%d", static_cast<int32_t>(random()));
      } else if (spec.back() == 'f') {
        const double x = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
        std::snprintf(field, sizeof field, "%s", full_precision_by_printf(x).c_str());
      } else {
        const int width = spec == "%k5s" ? 5 : 12;
        std::string word;
        for (int n = static_cast<int>(random() % (width + 1)); n > 0; --n)
          word += static_cast<char>('a' + random() % 26);
        std::snprintf(field, sizeof field, "%s", word.c_str());
      }
      fields.emplace_back(field);
    }
    for (std::size_t c = 0; c < fields.size(); ++c) text += (c ? "," : "") + fields[c];
    text += "\n";
    expected_fields.push_back(fields);
  }
  ASSERT_EQ(load(text), 0);
  const std::string written = cdb_file_text(cdb.table);
  EXPECT_EQ(first_difference(written, text), "");
  for (int r = 0; r < cdb.table.row_count(); ++r) {
    for (std::size_t c = 0; c < specs.size(); ++c) {
      const std::string& field = expected_fields[r][c];
      const cdb_value& v = cdb.table.rows[r][c];
      if (specs[c].back() == 'd') EXPECT_EQ(v.i, std::strtol(field.c_str(), nullptr, 10)) << field;
      else if (specs[c].back() == 'f') EXPECT_EQ(v.d, std::strtod(field.c_str(), nullptr)) << field;
      else EXPECT_EQ(v.s, field);
    }
  }
  ASSERT_EQ(load(written, "again.cdb"), 0);
  EXPECT_EQ(first_difference(cdb_file_text(cdb.table), text), "");
  EXPECT_FALSE(cdb_table_changed());
}

TEST_F(file_format, EdgesOfLinesAndValues) {
  // No newline after a whole last line: its last character stays; CRLF lines read as LF.
  ASSERT_EQ(load(",=......cdb0%5d%-3s\r\n,,,,,,,,,,,\r\nN,T\r\n12,abcdef\r\n7,"), 0);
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
      // Cut by a full disk or a bad copy: a last line without its line end that lacks fields.
      {"cut inside the last row", ",=......cdb0%5d%-3s%5d\n,,,,,,,,,,,\nN,T,M\n12,abc,4\n7,ab", -9998},
      {"cut before the last row's number", ",=......cdb0%5d%-3s%5d\n,,,,,,,,,,,\nN,T,M\n12,abc,4\n7,ab,", -9998},
      {"cut inside the headings", ",=......cdb0%5d%-3s%5d\n,,,,,,,,,,,\nN,T", -9998},
      {"cut inside the sheet line", ",=......cdb0%5d%-3s%5d\n,,,,,", -9998},
      {"cut inside the header", ",=......cdb0%5d%-3", -9998},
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
