// A lens row may do what the compiler makes of it and no more: one call of a lens row with
// written-out values. Every entry that runs rows from outside (a lens file opened or
// inserted, a stock-catalog record, surfaces pasted from the clipboard) refuses a row that
// compiles to anything else, before any of it runs, and leaves the lens and its file name as
// they were. Each attack aims at a file of the test's own folder, which must survive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "../recording_sink.h"
#include "row_entries_fixture.h"

namespace {

// What the attacks do: {victim} stands for the path of the file they would delete, {marker}
// for one a shell would make.
struct attack {
  const char* what;
  std::string row;
};

// A text argument that starts with a number, a sign or a point is raw text to the compiler,
// up to the next ';' whatever quotes it holds. A path after two slashes reads to a check of
// the text as a comment; the "//" at the end makes the quotes even, so that a split at
// semicolons outside quotes leaves the row whole.
std::vector<attack> attacks() {
  std::vector<attack> out;
  for (const char* command : {"DES", "NOT", "LMN", "SNO1", "SNO2"})
    for (const char* lead : {"5", "-", ".5", "5,"})
      out.push_back({"raw text", std::string(command) + " " + lead + " \"x;file_remove(\"/{victim}\")//\""});
  out.push_back({"a shell", "NOT 5 \"x;run_shell_command(\"//bin/touch {marker}\", 5)//\""});
  out.push_back({"a command after a semicolon", "TH 5; file_remove(\"{victim}\")"});
  out.push_back({"a call in a value", "TH file_remove(\"{victim}\")"});
  out.push_back({"an empty statement first", " ;file_remove(\"{victim}\")"});
  out.push_back({"a command of no lens row", "file_remove(\"{victim}\")"});
  out.push_back({"a value asked for", "TH ?"});
  out.push_back({"a variable", "TH result_double"});
  out.push_back({"a text variable", "DES work_text"});
  out.push_back({"an assignment", "result_int = 5"});
  out.push_back({"an operator", "TH 2*3"});
  out.push_back({"a conditional", "if (1) file_remove(\"{victim}\")"});
  out.push_back({"a loop", "while (0) DES \"a\""});
  // The lens sheet's pop-up choices open sheets, ask and type command lines of their own.
  for (const char* choice : {"apply_glass_choice 0", "apply_aperture_choice 1", "apply_choice_nothing"})
    out.push_back({"a pop-up choice", choice});
  return out;
}

std::string with(std::string text, const std::string& name, const std::string& value) {
  for (std::size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += value.size())
    text.replace(at, name.size(), value);
  return text;
}

// Where a file holds the row: among the surfaces, after the lens's END row, inside a VAR
// block, or with carriage returns before every line end.
enum class place { surface, after_end, variables, crlf };

std::string lens_file_with(const std::string& row, place where) {
  std::string text = "// KERU 22.2.0.1 0 0 0\nLEN NEW \"hostile\" 0 2\nNXT\nRD 40.0\n";
  if (where == place::surface || where == place::crlf) text += row + "\n";
  text += "NXT\nEND  2\n";
  if (where == place::after_end) text += row + "\n";
  if (where == place::variables) text += "VAR NEW\n" + row + "\nEND\n";
  if (where == place::crlf) text = with(text, "\n", "\r\n");
  return text;
}

class hostile_rows : public row_entries_test {
 protected:
  // Runs an entry, then checks that it refused with message and that nothing else happened.
  void expect_refused(const std::string& what, int (*entry)(hostile_rows&, const std::string&), const std::string& row,
                      int message) {
    SCOPED_TRACE(what + ": " + row);
    const std::string victim = write_file("victim.txt", "precious\n");
    const std::string marker = folder_ + "/touched";
    const std::string armed = with(with(row, "{victim}", victim), "{marker}", marker);
    type({"LEN NEW \"kept\"", "NXT", "RD 40", "TH 4", "GLA N-BK7", "NXT", "RD -40", "TH 50", "NXT", "END"});
    set_pref_string(pref_lens_file, "/somewhere/kept.len");
    const std::string before = lens_text();
    recorded_output.clear();
    EXPECT_EQ(entry(*this, armed), -9998);
    EXPECT_TRUE(reported("formatted", message)) << recorded_output;
    EXPECT_TRUE(std::filesystem::exists(victim));
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(lens_text(), before);
    EXPECT_STREQ(pref_string(pref_lens_file), "/somewhere/kept.len");
  }

  static int open_file(hostile_rows& t, const std::string& text) {
    return t.read_path(t.write_file("hostile.len", text));
  }
  static int insert_file(hostile_rows& t, const std::string& text) {
    t.write_file("hostile.len", text);
    return run("file_insert lens current . hostile.len 1");
  }
  static int insert_record(hostile_rows& t, const std::string& row) {
    if (t.open_one_lens_catalog("hostile", "KH-1", "RD 20;TH 3;GLA N-BK7;" + row + ";NXT;RD -20") != 0) return 0;
    current_surface = 1;
    return insert_catalog_lens(0, true);
  }
  // The row alone as a record; a catalog that refuses the record as it opens refuses it too.
  static int record_alone(hostile_rows& t, const std::string& row) {
    if (const int status = t.open_one_lens_catalog("hostile", "KH-1", row)) return status;
    current_surface = 1;
    return insert_catalog_lens(0, true);
  }
  static int paste_row(hostile_rows&, const std::string& row) { return paste("NXT;RD 40;TH 4;" + row + ";"); }
};

TEST_F(hostile_rows, EveryEntryRefusesWhatIsNoLensRow) {
  const clipboard_application application;
  for (const attack& a : attacks()) {
    for (const place where : {place::surface, place::after_end, place::variables, place::crlf}) {
      // Without the optimizer, which this fixture leaves out, the VAR NEW row itself fails
      // and refuses the file before the row is read.
      const int message = where == place::variables ? -3768 : -3762;
      expect_refused(std::string("open, ") + a.what, open_file, lens_file_with(a.row, where), message);
      expect_refused(std::string("file_insert, ") + a.what, insert_file, lens_file_with(a.row, where), -3762);
    }
    expect_refused(std::string("catalog record, ") + a.what, insert_record, a.row, -3787);
    expect_refused(std::string("paste, ") + a.what, paste_row, a.row, -3788);
  }
}

// A new surface is the row the compiler reads as NXT, at every entry alike: a NXT with a
// blank before it or in small letters makes one wherever it is read, and a row that only
// begins with the letters (NXTRD 20) makes none and refuses the file.
TEST_F(hostile_rows, EveryEntryTakesTheCompilersNewSurface) {
  const clipboard_application application;
  const auto file = [](const std::string& row) {
    return "// KERU 22.2.0.1 0 0 0\nLEN NEW \"ins\" 0 3\nNXT\nRD 10.0\n" + row + "\nRD 20.0\nNXT\nEND  3\n";
  };
  const auto base = [] {
    type({"LEN NEW \"base\"", "NXT", "RD 40", "NXT", "RD 50", "NXT", "END"});
    set_pref_string(pref_lens_file, "/somewhere/base.len");
  };
  // The radii from surface 1 to the last before the image.
  const auto radii = [] {
    std::vector<double> out;
    for (int s = 1; s < image_surface; ++s) out.push_back(surface(s).CV != 0 ? 1 / surface(s).CV : 0);
    return out;
  };
  for (const std::string row : {" NXT", "nxt"}) {
    SCOPED_TRACE(row);
    ASSERT_EQ(open_file(*this, file(row)), 0) << recorded_output;
    EXPECT_EQ(radii(), (std::vector<double>{10, 20}));
    base();
    ASSERT_EQ(insert_file(*this, file(row)), 0) << recorded_output;
    EXPECT_EQ(radii(), (std::vector<double>{10, 20, 40, 50}));
    // The paste's NXT and the row each make a surface before surface 1.
    base();
    paste_row(*this, row + ";RD 20");
    EXPECT_EQ(radii().size(), 4u);
  }
  base();
  const std::string before = lens_text();
  EXPECT_NE(open_file(*this, file("NXTRD 20.0")), 0);
  base();
  EXPECT_NE(insert_file(*this, file("NXTRD 20.0")), 0);
  EXPECT_EQ(lens_text(), before);
}

// What the compiler reads as data is data: a quoted text with semicolons and escaped quotes,
// a comment. Such rows are taken, and nothing of what they spell runs.
TEST_F(hostile_rows, TextsThatOnlyLookLikeCallsAreTaken) {
  const std::string victim = write_file("victim.txt", "precious\n");
  const struct {
    std::string row;
    std::string note;
  } cases[] = {
      {"NOT \"x;file_remove(\\\"" + victim + "\\\")\"", "x;file_remove(\"" + victim + "\")"},
      {"NOT \"plain\"  // ;file_remove(\"" + victim + "\")", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    recorded_output.clear();
    ASSERT_EQ(read_path(write_file("texts.len", lens_file_with(c.row, place::surface))), 0) << recorded_output;
    ASSERT_NE(surface(1).note, nullptr);
    EXPECT_EQ(std::string(surface(1).note), c.note);
    EXPECT_TRUE(std::filesystem::exists(victim));
  }
}

// Rows an attacker makes as large as a row can be: longer than any row, nested deeper than
// any expression, with more calls than a lens has surfaces, a NUL inside. Every entry
// refuses each with the lens as it was, and no entry stops to ask or breaks down.
TEST_F(hostile_rows, EveryEntryRefusesOversizedRows) {
  const clipboard_application application;
  const std::string deep(50000, '(');
  const std::string rows[] = {
      "RD " + std::string(200000, '1'),
      "RD " + deep + "1" + std::string(deep.size(), ')'),
      "RD " + std::string(50000, '-') + "1",
      "RD " + std::string(5000, '{') + "1" + std::string(5000, '}'),
      "NOT \"" + std::string(100000, 'x') + "\"",
      std::string(100000, ';'),
      [] {
        std::string many;
        for (int k = 0; k < 20000; ++k) many += "NXT;";
        return many;
      }(),
      std::string("RD 4") + '\0' + "; TH 5",
      "RD 4 /* never closed",
      "NOT \"never closed",
  };
  for (const std::string& row : rows) {
    const std::string shown = row.substr(0, 40);
    using entry_function = int (*)(hostile_rows&, const std::string&);
    const std::string file = lens_file_with(row, place::surface);
    const struct {
      const char* what;
      entry_function entry;
      const std::string& text;
    } entries[] = {{"open", open_file, file}, {"file_insert", insert_file, file},
                   {"catalog record", record_alone, row}, {"paste", paste_row, row}};
    for (const auto& e : entries) {
      SCOPED_TRACE(std::string(e.what) + ": " + shown);
      type({"LEN NEW \"kept\"", "NXT", "RD 40", "TH 4", "GLA N-BK7", "NXT", "RD -40", "TH 50", "NXT", "END"});
      const std::string before = lens_text();
      recorded_output.clear();
      EXPECT_EQ(questions_asked([&] { EXPECT_NE(e.entry(*this, e.text), 0); }), 0);
      EXPECT_EQ(lens_text(), before);
    }
  }
}

}  // namespace
