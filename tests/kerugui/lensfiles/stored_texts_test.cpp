// Every text a lens stores may hold what a user types or a file brings: quotes, backslashes,
// ';', '//', blanks, non-ASCII, as long as the command allows. Typed, saved, reopened and
// inserted, the lens comes back as it was; and the commands that put a stored text back into
// a command line (the glass cell's table-glass choice, the one-line surface at a surface)
// run that command and no other. The texts of the element drawings and the names of the
// operands are among them. A table glass named F2";QUIT// once ended the program from
// its glass cell, and one named AB 1.7 came back as another lens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../textout/textout_fixture.h"
#include "ccl/ccl.h"
#include "drawing/element_drawings.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens_files_fixture.h"
#include "lensentry/row_check.h"
#include "lensfiles/lens_file_blocks.h"
#include "lensfiles/lens_reader.h"
#include "optimize/optimize.h"
#include "paraxial/paraxial.h"
#include "textout/sheets/sheet_levels.h"

namespace {

// The texts of one lens: every text field, glass names of ten places at most (a table glass
// and a model glass, which may not share a name) and an operand name (twelve bytes at most,
// without a double quote).
struct stored_texts {
  std::string text;
  std::string table_glass;
  std::string model_glass;
  std::string operand_name;
};

std::vector<stored_texts> hostile_lenses() {
  return {
      {"F2\";QUIT//", "F2\";QUIT//", "F3\";QUIT//", "F2;QUIT//"},
      {"x; TEM 99 // \\", "AB 1.7", "AB 1.8", "x; TEM 99 //"},
      {"C:\\new\\\"table\"\\", "a\\\"b\\", "c\\\"d\\", "C:\\new\\t\\"},
      {"two  blanks ;/* not */ x", "; TEM 9", "; TEM 8", "two  blanks "},
      {"Glas \xc3\x84\xc3\x96 \xc2\xb5m", "\xc3\x84\xc3\x96 \xc2\xb5", "\xc3\x9c \xc2\xb5", "\xc3\x84\xc3\x96 \xc2\xb5m"},
  };
}

std::vector<int> observed_calls;
void observe_call(int id) { observed_calls.push_back(id); }

// The calls of the last watched run other than the command typed and lens rows, by name.
std::vector<std::string> calls_beyond_lens_rows(const std::string& typed) {
  const int typed_id = ccl_find_command(typed.c_str());
  std::vector<std::string> out;
  for (const int id : observed_calls) {
    if (id == typed_id || lens_row_command(id)) continue;
    const char* name = (id & ccl_function_id) ? nullptr : command_full_name(id);
    out.push_back(name ? name : "procedure " + std::to_string(id));
  }
  return out;
}

class stored_texts_test : public lens_files_test {
 protected:
  void SetUp() override {
    lens_files_test::SetUp();
    // The element drawings' rows are the drawing's commands, the operand block the optimizer's.
    register_element_builtins();
    register_paraxial_builtins();
    register_optimize_builtins();
    start_sheet_output();
    reset_sheet_levels();
  }
  void TearDown() override {
    ccl_call_observer = nullptr;
    reset_sheet_levels();
    reset_text_output();
    register_lens_file_blocks({});
    lens_files_test::TearDown();
  }

  // Runs line with every call watched: its status.
  static int watched(const std::string& line) {
    observed_calls.clear();
    ccl_call_observer = observe_call;
    const int status = run(line);
    ccl_call_observer = nullptr;
    return status;
  }

  // The text as long as the command takes it: of a run of quotes, backslashes and
  // semicolons, the longest head that head + quoted text + tail accepts.
  static void type_longest(const std::string& head, const std::string& tail) {
    std::string text;
    while (text.size() < ccl_max_token_length) text += "\"\\; //";
    for (std::size_t n = ccl_max_token_length; n > 0; --n)
      if (run(head + ccl_quoted_text(text.substr(0, n)) + tail) == 0) return;
    ADD_FAILURE() << head << " takes no text";
  }

  static void type_lens(const stored_texts& t) {
    const auto q = [](const std::string& text) { return ccl_quoted_text(text); };
    type({"LEN NEW " + q(t.text),
          "WV 0.58756 0.48613 0.65627",
          "DES " + q(t.text),
          "ELMDF3 " + q(t.text) + " " + q(t.table_glass),
          "SNO1 " + q(t.text),
          "SNO10 " + q(t.text),
          "NXT",
          "RD 40",
          "TH 4",
          "GLA " + q(t.table_glass) + " 1.5 1.51 1.49",
          "NOT " + q(t.text),
          "ELMTTL " + q(t.text) + " " + q(t.table_glass) + " " + q(t.model_glass) + " 1",
          "ELMSF4 1 " + q(t.text) + " " + q(t.model_glass),
          "LMO ELE",
          "LMN " + q(t.table_glass),
          "NXT",
          "RD -40",
          "TH 30",
          "GLA MOD " + q(t.model_glass) + " 1.6 40",
          "LME",
          "NXT",
          "END",
          "OPE NEW"});
    type({"O 1 \"EFL\" 1 " + q(t.operand_name), "O 2 \"EFL\" CON 100 " + q(t.operand_name.substr(0, 4)), "END"});
  }

  // A lens whose every text is the longest its command takes.
  static void type_longest_texts() {
    type_longest("LEN NEW ", "");
    type({"WV 0.58756 0.48613 0.65627"});
    type_longest("DES ", "");
    type_longest("SNO1 ", "");
    type({"NXT", "RD 40", "TH 4"});
    type_longest("GLA ", " 1.5 1.51 1.49");
    type_longest("NOT ", "");
    type_longest("ELMTTL ", " \"p\" \"d\" 1");
    type_longest("ELMDF3 ", " \"\"");
    type({"NXT", "NXT", "END", "OPE NEW", "O 1 \"EFL\" 1 " + ccl_quoted_text("\\; //\\; //\\;"), "END"});
  }

  // Saves, reopens and inserts the lens in memory: each time it reads back identical, and
  // reading runs lens rows only.
  void expect_reads_back() {
    const std::string typed = lens_text();
    const auto surfaces = [] {
      std::vector<std::string> out;
      for (int s = 1; s < image_surface; ++s) {
        const surface_record& r = surface(s);
        std::string texts = std::string(r.glass_name) + "|" + (r.note ? r.note : "") + "|" + std::string(r.group_name);
        if (const element_drawing_record* e = r.element_record)
          texts += "|" + e->title + "|" + e->part_number + "|" + e->date + "|" + e->parts[0].coating + "|" +
                   e->parts[0].laser_damage;
        out.push_back(texts);
      }
      return out;
    };
    const std::vector<std::string> typed_surfaces = surfaces();
    // A name of its own for each save: saving over a file would ask first.
    static int saves = 0;
    const std::string name = "stored" + std::to_string(++saves) + ".len";
    ASSERT_EQ(run("file_save_under lens current . " + name), 0) << printed();
    ASSERT_EQ(run("LEN NEW \"other\""), 0);
    ASSERT_EQ(run("END"), 0);
    ASSERT_EQ(watched("open lens current . " + name + " no"), 0) << printed();
    EXPECT_EQ(lens_text(), typed);
    EXPECT_EQ(calls_beyond_lens_rows("open"), std::vector<std::string>{}) << "ran while opening";
    const std::vector<std::string> reopened = surfaces();
    // Inserted into a lens of one surface, the file's surfaces stand together among its own.
    type({"LEN NEW \"host\"", "NXT", "RD 50", "NXT", "END"});
    current_surface = 1;
    ASSERT_EQ(watched("file_insert lens current . " + name + " 1"), 0) << printed();
    const std::vector<std::string> inserted = surfaces();
    EXPECT_NE(std::search(inserted.begin(), inserted.end(), typed_surfaces.begin(), typed_surfaces.end()),
              inserted.end())
        << ::testing::PrintToString(inserted);
    EXPECT_EQ(reopened, typed_surfaces);
    EXPECT_EQ(calls_beyond_lens_rows("file_insert"), std::vector<std::string>{}) << "ran while inserting";
  }
};

TEST_F(stored_texts_test, EveryTextFieldReadsBackAsItWas) {
  for (const stored_texts& t : hostile_lenses()) {
    SCOPED_TRACE(t.text);
    type_lens(t);
    EXPECT_EQ(std::string(lens_title), t.text);
    ASSERT_NE(surface(1).note, nullptr);
    EXPECT_EQ(std::string(surface(1).note), t.text);
    ASSERT_NE(surface(1).element_record, nullptr);
    EXPECT_EQ(surface(1).element_record->title, t.text.substr(0, element_title_width));
    EXPECT_EQ(element_defaults.coating, t.text.substr(0, default_coating_width));
    EXPECT_NE(lens_text().find(" " + ccl_quoted_text(t.operand_name) + "\n"), std::string::npos) << "the operand's name";
    expect_reads_back();
  }
  type_longest_texts();
  SCOPED_TRACE("the longest texts");
  expect_reads_back();
}

// Every byte in every text field: the line that brings it is refused at once, or the lens
// saved and reopened is the lens typed. A carriage return once went into a note and came out
// of the save as a row end, and the saved file was refused from then on.
TEST_F(stored_texts_test, EveryByteInEveryTextFieldReadsBackOrIsRefusedAtOnce) {
  const auto q = [](const std::string& text) { return ccl_quoted_text(text); };
  for (int byte = 0; byte < 256; ++byte) {
    const std::string t = std::string("a") + static_cast<char>(byte) + "z";
    SCOPED_TRACE("byte " + std::to_string(byte));
    // A line refused keeps the lens's form through the same line with a plain text.
    const auto line = [](const std::string& hostile, const std::string& plain) {
      if (run(hostile) != 0) {
        ASSERT_EQ(run(plain), 0) << plain << printed();
      }
    };
    line("LEN NEW " + q(t), "LEN NEW \"p\"");
    type({"WV 0.58756 0.48613 0.65627"});
    line("DES " + q(t), "DES \"p\"");
    line("ELMDF3 " + q(t) + " " + q(t), "ELMDF3 \"p\" \"p\"");
    line("SNO1 " + q(t), "SNO1 \"p\"");
    line("SNO10 " + q(t), "SNO10 \"p\"");
    type({"NXT", "RD 40", "TH 4"});
    line("GLA " + q("T" + t) + " 1.5 1.51 1.49", "GLA \"TP\" 1.5 1.51 1.49");
    line("NOT " + q(t), "NOT \"p\"");
    line("ELMTTL " + q(t) + " " + q(t) + " " + q(t) + " 1", "ELMTTL \"p\" \"p\" \"p\" 1");
    line("ELMSF4 1 " + q(t) + " " + q(t), "ELMSF4 1 \"p\" \"p\"");
    type({"LMO ELE"});
    line("LMN " + q(t), "LMN \"p\"");
    type({"NXT", "RD -40", "TH 30"});
    line("GLA MOD " + q("M" + t) + " 1.6 40", "GLA MOD \"MP\" 1.6 40");
    type({"LME", "NXT", "END", "OPE NEW"});
    line("O 1 \"EFL\" 1 " + q(t), "O 1 \"EFL\" 1 \"p\"");
    type({"END"});
    const std::string typed = lens_text();
    const std::string name = "byte" + std::to_string(byte) + ".len";
    ASSERT_EQ(run("file_save_under lens current . " + name), 0) << printed();
    type({"LEN NEW \"other\"", "END"});
    ASSERT_EQ(run("open lens current . " + name + " no"), 0) << printed();
    EXPECT_EQ(lens_text(), typed);
  }
}

// The table-glass choice of the glass cell types the surface's glass again as GLA with its
// stored name; the one-line surface at a surface types its glass into the inner command. Each
// runs that command alone, whatever the name holds.
TEST_F(stored_texts_test, CommandsRebuiltFromStoredTextsRunThemselvesOnly) {
  for (const stored_texts& t : hostile_lenses()) {
    SCOPED_TRACE(t.table_glass);
    type_lens(t);
    const double temperature = lens_temperature;
    const std::string before = lens_text();
    type({"LEN", "NXT"});
    ASSERT_EQ(watched("apply_glass_choice 0"), 0) << printed();
    EXPECT_EQ(calls_beyond_lens_rows("apply_glass_choice"), std::vector<std::string>{});
    reset_sheet_levels();
    type({"END"});
    EXPECT_EQ(lens_text(), before);
    // An unknown glass is refused by the inner command; what counts is what ran.
    watched("surface_line_x 2 -40 30 " + ccl_quoted_text(t.model_glass) + " 10");
    EXPECT_EQ(calls_beyond_lens_rows("surface_line_x"), std::vector<std::string>{});
    EXPECT_EQ(lens_temperature, temperature);
  }
}

}  // namespace
