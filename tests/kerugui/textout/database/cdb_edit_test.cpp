// Editing the table: row operations of the sheet's events, column commands and the sort,
// and the choice lists the prompts offer.

#include "base/program_flags.h"
#include "ccl/call_machinery.h"
#include "textout/database/cdb_commands.h"
#include "database_fixture.h"

namespace {

using table_edit = database_test;

// A table of one integer column numbered 1..n (all shown unless told) and a text column.
std::string numbered(int n, int shown = 0) {
  std::string text = ",=......cdb" + std::to_string(shown) + "%4d%-6s\n,,,,,,,,,,,\nN,T\n";
  for (int k = 1; k <= n; ++k) text += std::to_string(k) + ",r" + std::to_string(k) + "\n";
  return text;
}

std::vector<int> column_n() {
  std::vector<int> out;
  for (const cdb_row& row : cdb.table.rows) out.push_back(row[0].i);
  return out;
}

std::vector<std::string> column_t() {
  std::vector<std::string> out;
  for (const cdb_row& row : cdb.table.rows) out.push_back(row[1].s);
  return out;
}

TEST_F(table_edit, InsertPutsOneEmptyRowBeforeOrAfterTheSelection) {
  const struct {
    int id, n;
    bool after;
    int at;
  } cases[] = {{3, 2, true, 6}, {3, 2, false, 3}, {3, -2, true, 4}, {3, -2, false, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(load(numbered(8)), 0);
    EXPECT_EQ(cdb_insert_row(cdb_selected_rows(c.id, c.n), c.after), 0);
    ASSERT_EQ(cdb.table.row_count(), 9);
    EXPECT_EQ(cdb.table.shown_rows, 9);
    EXPECT_EQ(cdb.table.rows[c.at][0].i, 0) << c.id << " " << c.n << " " << c.after;
    EXPECT_EQ(cdb.table.rows[c.at][1].s, "");
    EXPECT_EQ(cdb.table.rows[c.at + 1][0].i, c.at + 1);
  }
}

TEST_F(table_edit, CutCopyPasteReverseAndTheShownRows) {
  ASSERT_EQ(load(numbered(10)), 0);
  // Kind 24: rows 2 and 3 (0-based) leave the shown rows and follow them.
  ASSERT_EQ(cdb_copy_rows(cdb_selected_rows(2, 1)), 0);
  ASSERT_EQ(cdb_delete_rows(cdb_selected_rows(2, 1), 24), 0);
  EXPECT_EQ(column_n(), (std::vector<int>{1, 2, 5, 6, 7, 8, 9, 10, 3, 4}));
  EXPECT_EQ(cdb.table.shown_rows, 8);
  EXPECT_EQ(cdb.table.row_count(), 10);

  // Kind 25: rows 4 and 5 become the first rows and the only ones shown.
  ASSERT_EQ(load(numbered(10)), 0);
  ASSERT_EQ(cdb_copy_rows(cdb_selected_rows(3, 1)), 0);
  ASSERT_EQ(cdb_delete_rows(cdb_selected_rows(3, 1), 25), 0);
  EXPECT_EQ(column_n(), (std::vector<int>{4, 5, 1, 2, 3, 6, 7, 8, 9, 10}));
  EXPECT_EQ(cdb.table.shown_rows, 2);

  // Paste twice at row 0: the clipboard stays filled.
  ASSERT_EQ(load(numbered(4)), 0);
  ASSERT_EQ(cdb_copy_rows(cdb_selected_rows(2, 1)), 0);
  EXPECT_EQ(cdb_paste_rows(0), 0);
  EXPECT_EQ(cdb_paste_rows(0), 0);
  EXPECT_EQ(column_n(), (std::vector<int>{3, 4, 3, 4, 1, 2, 3, 4}));
  EXPECT_EQ(cdb.table.shown_rows, 8);

  // Reverse: one row changes nothing; four exchange the outer and the inner pairs.
  ASSERT_EQ(load(numbered(6)), 0);
  cdb_reverse_rows(cdb_selected_rows(2, 0));
  EXPECT_EQ(column_n(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  cdb_reverse_rows(cdb_selected_rows(4, -3));
  EXPECT_EQ(column_n(), (std::vector<int>{1, 5, 4, 3, 2, 6}));

  // Cutting every row is refused, but the rows were copied.
  ASSERT_EQ(load(numbered(3)), 0);
  ASSERT_EQ(cdb_copy_rows(cdb_selected_rows(0, 2)), 0);
  EXPECT_EQ(cdb_delete_rows(cdb_selected_rows(0, 2), 13), -283);
  EXPECT_EQ(cdb.table.row_count(), 3);
  EXPECT_EQ(cdb_clip_row_count(), 3);
  EXPECT_TRUE(ccl_flag_test(flag_rows_in_clipboard));
  EXPECT_EQ(cdb_delete_rows(cdb_selected_rows(1, 1), 2), 0);
  EXPECT_EQ(column_n(), (std::vector<int>{1}));
}

TEST_F(table_edit, SortIsStableOverTheShownRowsOnly) {
  const std::string letters = ",=......cdb0%4d%-3s\n,,,,,,,,,,,\nN,T\n1,b\n2,A\n3,a\n4,B\n";
  ASSERT_EQ(load(letters), 0);
  cdb.current_column = 1;
  EXPECT_EQ(cdb_column_letter_command('N'), 0);
  EXPECT_EQ(column_t(), (std::vector<std::string>{"A", "a", "b", "B"}));
  EXPECT_EQ(column_n(), (std::vector<int>{2, 3, 1, 4}));  // rows travel whole
  EXPECT_EQ(cdb_column_letter_command('O'), 0);
  EXPECT_EQ(column_t(), (std::vector<std::string>{"b", "B", "A", "a"}));
  EXPECT_EQ(cdb_column_letter_command('P'), 0);  // case-sensitive now
  EXPECT_EQ(cdb_column_letter_command('N'), 0);
  EXPECT_EQ(column_t(), (std::vector<std::string>{"A", "B", "a", "b"}));

  std::string eight = ",=......cdb5%4d%-3s\n,,,,,,,,,,,\nN,T\n";
  for (int v : {5, 3, 8, 1, 4, 2, 7, 6}) eight += std::to_string(v) + ",x\n";
  ASSERT_EQ(load(eight), 0);
  cdb.current_column = 0;
  EXPECT_EQ(cdb_column_letter_command('N'), 0);
  EXPECT_EQ(column_n(), (std::vector<int>{1, 3, 4, 5, 8, 2, 7, 6}));
}

TEST_F(table_edit, NanRowsSortAfterEveryNumber) {
  // A NaN compares with no number: sorted by < it left finite rows out of order.
  ASSERT_EQ(load(",=......cdb0%4d%8.2f\n,,,,,,,,,,,\nN,R\n1,5\n2,nan\n3,9\n4,1\n"), 0);
  cdb.current_column = 1;
  EXPECT_EQ(cdb_column_letter_command('N'), 0);
  EXPECT_EQ(column_n(), (std::vector<int>{4, 1, 3, 2}));
  EXPECT_EQ(cdb_column_letter_command('O'), 0);
  EXPECT_EQ(column_n(), (std::vector<int>{3, 1, 4, 2}));
}

TEST_F(table_edit, ChoiceCodesMatchWhole) {
  ASSERT_EQ(load(",=......cdb0%4ts\nAB=alpha,B=beta\n,,,,,,,,,,,\nC\nB\n"), 0);
  const cdb_column& column = cdb.table.columns[0];
  const struct {
    const char* code;
    const char* text;
  } cases[] = {{"AB", "alpha"}, {"B", "beta"}, {"A", "A"}, {"ABC", "ABC"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(cdb_translate_code(cdb.table, column, c.code), c.text) << c.code;
}

TEST_F(table_edit, ColumnInsertWidthAndType) {
  // Inserted columns are named by their index; a real one gets width 12.
  std::string wide = ",=......cdb0";
  for (int k = 0; k < 27; ++k) wide += "%3d";
  wide += "\n,,,,,,,,,,,\n\n";
  ASSERT_EQ(load(wide), 0);
  cdb.current_column = 27;
  scripted_answers() = {2};
  EXPECT_EQ(cdb_insert_column(27), 0);
  EXPECT_EQ(cdb.table.columns[27].name, "AB");
  EXPECT_EQ(cdb.table.columns[27].format, "%12.6f");
  EXPECT_EQ(cdb.table.columns[27].alt_format, "%12.1e");
  scripted_answers() = {1, 90};
  EXPECT_EQ(cdb_insert_column(3), 0);
  EXPECT_EQ(cdb.table.columns[3].name, "D");
  EXPECT_EQ(cdb.table.rows[0][3].i, 1);  // numbered

  // An integer column holding 12345 needs width 6.
  ASSERT_EQ(load(",=......cdb0%8d\n,,,,,,,,,,,\nN\n12345\n-3\n"), 0);
  cdb.current_column = 0;
  scripted_answers() = {5};
  EXPECT_EQ(cdb_column_letter_command('R'), -267);
  EXPECT_EQ(cdb.table.columns[0].width, 8);
  scripted_answers() = {6};
  EXPECT_EQ(cdb_column_letter_command('R'), 0);
  EXPECT_EQ(cdb.table.columns[0].format, "%6d");

  // Text to real: every row must read as a number, not only the first.
  ASSERT_EQ(load(",=......cdb0%-6s\n,,,,,,,,,,,\nT\n12\nx\n"), 0);
  cdb_copy_rows(cdb_selected_rows(0, 0));
  scripted_answers() = {2};
  EXPECT_EQ(cdb_column_letter_command('S'), -262);
  EXPECT_EQ(cdb.table.columns[0].type, cdb_text);
  ASSERT_EQ(load(",=......cdb0%-6s\n,,,,,,,,,,,\nT\n12\n-.5\n\n"), 0);
  cdb_copy_rows(cdb_selected_rows(0, 0));
  scripted_answers() = {2};
  EXPECT_EQ(cdb_column_letter_command('S'), 0);
  EXPECT_EQ(cdb.table.columns[0].format, "%12.6f");
  EXPECT_DOUBLE_EQ(cdb.table.rows[1][0].d, -0.5);
  EXPECT_EQ(cdb_clip_row_count(), 0);  // a column change empties the row clipboard

  // Real to text keeps the value as its format printed it, cut to the column.
  ASSERT_EQ(load(",=......cdb0%8.2f\n,,,,,,,,,,,\nR\n3.14159\n1e30\n"), 0);
  scripted_answers() = {4};
  EXPECT_EQ(cdb_column_letter_command('S'), 0);
  EXPECT_EQ(cdb.table.rows[0][0].s, "3.14");
  EXPECT_EQ(cdb.table.rows[1][0].s.size(), 8u);
  EXPECT_EQ(cdb.table.columns[0].format, "%-8.8s");
}

TEST_F(table_edit, CutAndPasteMoveAColumnWithItsChoices) {
  ASSERT_EQ(load(",=......cdb0%4d%5td\n1=red,2=green\n,,,,,,,,,,,\nA,B\n1,2\n3,1\n"), 0);
  cdb.current_column = 1;
  EXPECT_EQ(cdb_column_letter_command('G'), 0);
  ASSERT_EQ(cdb.table.column_count(), 1);
  cdb.current_column = 0;
  EXPECT_EQ(cdb_column_letter_command('I'), 0);
  ASSERT_EQ(cdb.table.column_count(), 2);
  EXPECT_EQ(cdb.table.columns[0].name, "B");
  EXPECT_EQ(cdb.table.columns[0].choices, "1=red,2=green");
  EXPECT_EQ(cdb.table.rows[0][0].i, 2);
  EXPECT_EQ(cdb.table.rows[1][1].i, 3);
  EXPECT_EQ(cdb_translate_code(cdb.table, cdb.table.columns[0], "2"), "green");
  EXPECT_EQ(cdb_translate_code(cdb.table, cdb.table.columns[0], "3"), "3");
}

// The list a slot builds, as name=text pairs.
std::vector<std::string> built_list(int slot) {
  EXPECT_EQ(ccl_builtin_table[slot](), 0);
  std::vector<std::string> out;
  for (int k = 0; k < ccl_list_count; ++k) out.push_back(std::string(ccl_list[k].name) + "=" + ccl_list[k].text);
  return out;
}

using choice_lists = database_test;

TEST_F(choice_lists, WidthsPrecisionsCellChoicesAndTheSelectMenu) {
  register_database_builtins();
  ASSERT_EQ(load(",=......cdb0%-20s%12.3f%5.1f%4td\n1=red,2=green\n,,,,,,,,,,,\nName,Big,Small,Colour\n"
                 "0123456789,250,500,1\nabc,-12,3,2\n"),
            0);
  cdb.current_column = 0;
  EXPECT_EQ(built_list(9), (std::vector<std::string>{"MIN(10)=10", "11=11", "12=12", "14=14", "18=18", "26=26", "42=42",
                                                     "MAX(73)=73"}));
  cdb.current_column = 1;
  EXPECT_EQ(built_list(11), (std::vector<std::string>{"0=0", ".0=1", ".00=2", ".000=3", ".0000=4", ".00000=5",
                                                      ".000000=6", ".0000000=7"}));
  cdb.current_column = 2;
  EXPECT_TRUE(built_list(11).empty());
  cdb.current_column = 3;
  EXPECT_EQ(built_list(3), (std::vector<std::string>{"1=1", "2=2"}));

  cdb.table.columns[1].hidden = true;
  EXPECT_EQ(built_list(10),
            (std::vector<std::string>{"{-1}Close=-1", "{-2}Select All=-2", "{-3}Unselect All=-3", "{0}[*] Name=0",
                                      "{1}[ ] Big=1", "{2}[*] Small=2", "{3}[*] Colour=3"}));
  EXPECT_EQ(built_list(7), (std::vector<std::string>{"Name=0", "Small=1", "Colour=2"}));
  cdb.table.button_labels[2] = "Add";
  EXPECT_EQ(built_list(8)[2], "Add=3");
  EXPECT_EQ(built_list(8)[3], "4=4");
}

TEST_F(choice_lists, AListSourceIsReadApartFromTheLoadedTable) {
  register_database_builtins();
  write("colours.cdb", ",=.....1cdb0%4d%5td\n1=red,2=green\n,,,,,,,,,,,\nA,B\n1,2\n");
  write("plain.cdb", ",=.....1cdb0%4d%5td\nred,green\n,,,,,,,,,,,\nA,B\n1,2\n");
  write("rows.cdb", ",=......cdb0%8.3f\n,,,,,,,,,,,\nA\n1.5\n-2\n");
  ASSERT_EQ(load(",=......cdb0%4d\n,,,,,,,,,,,\nN\n5\n", "loaded.cdb"), 0);
  cdb.table.rows[0][0].i = 6;  // a change the list source must not lose

  const struct {
    const char* file;
    int column;
    std::vector<std::string> list;
  } cases[] = {
      {"colours.cdb", 0, {"1=red", "2=green"}},  // the file's list column
      {"plain.cdb", 0, {"red=1", "green=2"}},
      {"rows.cdb", 1, {"1.5=1", "-2.0=2"}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(cdb_resolve_path(path(c.file), c.column), 0) << c.file;
    EXPECT_EQ(built_list(55), c.list) << c.file;
  }
  // A column the file lacks: one entry with the text 0.
  ASSERT_EQ(cdb_resolve_path(path("rows.cdb"), 2), 0);
  built_list(55);
  ASSERT_EQ(ccl_list_count, 1);
  EXPECT_STREQ(ccl_list[0].text, "0");
  EXPECT_EQ(cdb.table.rows[0][0].i, 6);
  EXPECT_TRUE(cdb_table_changed());
  EXPECT_EQ(cdb_resolve_path(path("missing"), 0), -9998);
}

}  // namespace
