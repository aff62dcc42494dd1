// The db_* commands typed as command lines through the built definition and message files:
// column addressing, locks, the checks the commands add, and the sheet settings.

#include "base/program_flags.h"
#include "ccl/builtin_registry.h"
#include "database_fixture.h"
#include "textout/database/cdb_sheet.h"
#include "textout/sheets/sheet_levels.h"
#include "base/program_folders.h"
#include "../../sink_answers.h"

namespace {

class database_commands : public database_test {
 protected:
  void SetUp() override {
    database_test::SetUp();
    public_directory = std::string(KERU_BIN_DIR) + "/public";
    private_directory = folder_;
    ASSERT_EQ(ccl_load_definitions(0), 0);
    ASSERT_EQ(amo_load_messages(), 0);
    set_report_sink(text_output_sink());
    keep_sink_answers();
    connect_text_output();
    register_general_builtins();
    register_textout_builtins();
    shown().clear();
    ccl_host.show_message_line = [](int, const char* text) { shown().emplace_back(text); };
  }
  static std::vector<std::string>& shown() {
    static std::vector<std::string> lines;
    return lines;
  }
  static int type(const std::string& line) { return ccl_compile_line(line.c_str()); }
  // The value a typed expression shows.
  static std::string value_of(const std::string& line) {
    shown().clear();
    EXPECT_EQ(type(line), 0) << line;
    return shown().empty() ? "" : shown().back();
  }
};

const char* colours =
    ",=lb....cdb3%-8s%h6.2f%4td%-6ts\n1=red,2=green\nA=alpha,B=beta\n,,,,,,,,,,,\nName,Hidden,Code,Tag\n"
    "one,1.5,2,A\ntwo,2.5,3,C\nthree,3.5,1,\nfour,4.5,1,B\n";

TEST_F(database_commands, ColumnsByShownPositionOrIndexAndTheirChecks) {
  ASSERT_EQ(type("db_open \"" + write("colours.cdb", colours) + "\""), 0);
  EXPECT_EQ(value_of("db_column_index(\"NAME\")"), "-1");
  EXPECT_EQ(value_of("db_column_index(\"tag\")"), "-4");
  EXPECT_EQ(value_of("db_column_index(\"nothing\")"), "0");
  // Column 2 is the second shown one (Code); -2 the hidden real.
  EXPECT_EQ(value_of("db_get_int &result_int, 1, 2; result_int"), "2");
  EXPECT_EQ(value_of("db_get_real &result_double, 2, -2; result_double"), "2.5");
  EXPECT_EQ(value_of("db_get_text &work_text, 1, 3; message_line \"%s\", &work_text"), "alpha");
  EXPECT_EQ(value_of("db_get_text &work_text, 2, 3; message_line \"%s\", &work_text"), "C");
  // The count 0 reads the shown rows.
  EXPECT_EQ(value_of("db_get_int_column &work_ints, 0, 2; work_ints[0] * 100 + work_ints[3]"), "301");

  const struct {
    const char* line;
    int status;
  } refused[] = {
      {"db_get_int &result_int, 0, 2", -272},
      {"db_get_int &result_int, 5, 2", -272},
      {"db_get_int &result_int, 1, 4", -272},  // three shown columns
      {"db_get_int &result_int, 1, -5", -272},
      {"db_get_int &result_int, 1, 0", -272},
      {"db_get_real &result_double, 1, 1", -262},
      {"db_get_int_column &work_ints, 5, 2", -272},
      {"db_set_text \"x\\\"y\", 1, 1", -288},
      {"db_button_label 11, \"Add\"", -272},
      {"db_list_column 11", -272},
      {"db_row_line &work_text, 5", -272},
      {"db_column_properties 9, &result_int, &result_int, &result_int, &result_int, &work_text, &work_text", -272},
  };
  for (const auto& c : refused) EXPECT_EQ(type(c.line), c.status) << c.line;

  // With the table locked every write is refused first, even out of range.
  ASSERT_EQ(type("db_menu_action 61"), 0);
  for (const char* line : {"db_set_int 1, 1, 2", "db_set_int 1, 99, 99", "db_set_text \"x\", 1, 1"}) {
    EXPECT_EQ(type(line), -287) << line;
  }
  ASSERT_EQ(type("db_menu_action 61"), 0);
  ASSERT_EQ(type("db_set_int 9, 1, 2"), 0);
  EXPECT_EQ(cdb.table.rows[0][2].i, 9);
}

TEST_F(database_commands, SheetSettings) {
  ASSERT_EQ(type("db_open \"" + write("colours.cdb", colours) + "\""), 0);
  ASSERT_EQ(type("db_list_column 3"), 0);
  EXPECT_EQ(cdb.table.list_column, 2);
  ASSERT_EQ(type("db_list_column -3"), 0);
  EXPECT_EQ(cdb.table.list_column, 2);
  ASSERT_EQ(type("db_list_column 0"), 0);
  EXPECT_EQ(cdb.table.list_column, 0);

  ASSERT_EQ(type("db_button_label 4, \"Add\""), 0);
  EXPECT_TRUE(cdb.table.callback_on);
  EXPECT_TRUE(cdb.status & cdb_status_callback);
  ASSERT_EQ(type("db_button_label 4, \"\""), 0);
  EXPECT_FALSE(cdb.table.callback_on);

  ASSERT_EQ(type("db_end_text \"" + std::string(90, 'e') + "\""), 0);
  EXPECT_EQ(cdb.table.end_text.size(), 80u);
  EXPECT_EQ(type("db_end_text \"a,b\""), -288);
  ASSERT_EQ(type("db_callback \"MyProc\""), 0);
  EXPECT_EQ(cdb.table.callback_name, "MyProc");
  EXPECT_FALSE(cdb_callback_callable("MyProc"));
  EXPECT_TRUE(cdb_callback_callable("dbcb_default"));
  EXPECT_FALSE(cdb_callback_callable("dbcb_default(1,2,3);quit"));
  ASSERT_EQ(type("db_callback \"\""), 0);
  EXPECT_FALSE(cdb.table.callback_on);

  EXPECT_EQ(value_of("db_column_properties -4, &result_int, &result_int_2, &result_double, &result_double_2, "
                     "&work_text, &work_text_2; message_line \"%d %d %g %s %s\", result_int, result_int_2, "
                     "result_double, &work_text, &work_text_2"),
            "6 4 0 Tag %-6s");  // record 3 is no shown position: its show_shift stays 0

  // Menu actions: the callback switch names the default callback; show all rows.
  ASSERT_EQ(type("db_menu_action 58"), 0);
  EXPECT_EQ(cdb.table.callback_name, "dbcb_default");
  cdb.table.shown_rows = 1;
  ASSERT_EQ(type("db_menu_action 57"), 0);
  EXPECT_EQ(cdb.table.shown_rows, 4);
  ASSERT_EQ(type("db_menu_action 56"), 0);
  EXPECT_FALSE(cdb.table.columns[1].hidden);
}

}  // namespace

namespace {

const char* sheet_table =
    ",=lbc...cdb3%-6s%5d%4td%-6ts\n1=red,2=green\nA=alpha,B=beta\ndbcb_default,Add,,,,,,,,,,\nName,Count,Colour,Tag\n"
    "b,3,1,A\nA,1,2,B\na,2,1,A\n";

class database_sheet : public database_commands {
 protected:
  // An event of the sheet as the level hands it over.
  int event(int kind, int field, int id, int row_count = 0, int sub_code = 0) {
    cell_event = {};
    cell_event.value.p = nullptr;  // {} zeroes only the union's first member
    cell_event.kind = kind;
    cell_event.field_code = field;
    cell_event.row = cell_event.column = id;
    cell_event.row_count = row_count;
    cell_event.sub_code = sub_code;
    shown().clear();
    return cdb_sheet_callback(cell_event);
  }
  std::string reported() const { return shown().empty() ? "" : shown().back(); }
};

TEST_F(database_sheet, EventsChangeTheTableAndReachTheActionProcedure) {
  ASSERT_EQ(type("db_open \"" + write("sheet.cdb", sheet_table) + "\""), 0);
  EXPECT_EQ(event(cell_kind_shown, 0, 0), 0);
  EXPECT_EQ(reported(), "Table action 41 at row 0, column 0");
  EXPECT_TRUE(ccl_flag_test(flag_database_sheet_open));

  // A value typed into row 2 of Count.
  cell_event.value.i = 7;
  cell_event = {};
  cell_event.kind = cell_kind_value;
  cell_event.field_code = 101;
  cell_event.row = 1;
  cell_event.value_type = 1;
  cell_event.value.i = 7;
  shown().clear();
  EXPECT_EQ(cdb_sheet_callback(cell_event), 0);
  EXPECT_EQ(cdb.table.rows[1][1].i, 7);
  EXPECT_EQ(reported(), "Table action 44 at row 2, column 2");

  // A text holding the choice separator is refused in a choice column.
  static char text[] = "A=x";
  cell_event.field_code = 103;
  cell_event.value_type = 3;
  cell_event.value.p = text;
  EXPECT_EQ(cdb_sheet_callback(cell_event), -276);
  EXPECT_EQ(cdb.table.rows[1][3].s, "B");

  // The Name heading sorts ascending: b, A, a become A, a, b.
  scripted_answers() = {'N'};
  EXPECT_EQ(event(cell_kind_activated, 70, 0), 0);
  EXPECT_EQ(cdb.table.rows[0][0].s, "A");
  EXPECT_EQ(cdb.table.rows[1][0].s, "a");
  EXPECT_EQ(cdb.table.rows[2][0].s, "b");

  // Inserting after rows 2 and 3 (ids 1 and 2) puts an empty row fourth and reports 45.
  EXPECT_EQ(event(1, 100, 1, 1, 1), 0);
  ASSERT_EQ(cdb.table.row_count(), 4);
  EXPECT_EQ(cdb.table.rows[2][0].s, "b");
  EXPECT_EQ(cdb.table.rows[3][0].s, "");
  EXPECT_EQ(reported(), "Table action 45 at row 2, column 1");

  // Cutting every row is refused and nothing is reported.
  EXPECT_EQ(event(13, 100, 0, 3), -283);
  EXPECT_EQ(cdb.table.row_count(), 4);

  // With the callback off a button still reports, with the last cell's position; entering
  // a cell does not.
  ASSERT_EQ(type("db_menu_action 58"), 0);
  EXPECT_FALSE(cdb.table.callback_on);
  EXPECT_EQ(event(cell_kind_activated, 30, 0), 0);
  EXPECT_EQ(reported(), "Table action 30 at row 2, column 1");
  EXPECT_EQ(event(cell_kind_entered, 101, 0), 0);
  EXPECT_EQ(reported(), "");

  EXPECT_EQ(event(cell_kind_close, 0, 0), 0);
  EXPECT_FALSE(ccl_flag_test(flag_database_sheet_open));
}

TEST_F(database_sheet, TheSheetPrintsButtonsHeadingsAndCells) {
  ASSERT_EQ(type("db_open \"" + write("sheet.cdb", sheet_table) + "\""), 0);
  clear_text_area(3, 0);
  cdb_sheet_display();
  refresh_output_window();
  const std::vector<std::string> lines = area_lines(3);
  ASSERT_EQ(lines.size(), 5u);
  // "@" stays in the line: it underlines the line when it is painted.
  EXPECT_EQ(lines[0], " Add  @");
  EXPECT_EQ(lines[1], " Menu |Name  |Count|Colo|Tag   |@");
  EXPECT_EQ(lines[2], "   1  |b     |    3|   1|A     |  @");
  EXPECT_EQ(lines[4], "   3  |a     |    2|   1|A     |  @");
}

}  // namespace
