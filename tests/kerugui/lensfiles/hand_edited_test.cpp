// Lens files edited by hand, fed to every reader of lens rows (open, file insertion and a
// stock-lens record): the forms an editor leaves (blanks, tabs, comments, indentation, CRLF,
// a byte-order mark, rows joined by ';') read the same lens as the clean file; the forms
// that are no lens refuse it whole, with the lens in memory as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../recording_sink.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "row_entries_fixture.h"

namespace {

using edit = std::function<std::string(const std::string& row)>;

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool is_header(const std::string& row) { return row.rfind("// KERU", 0) == 0; }

// Every blank outside double quotes doubled.
std::string doubled_blanks(const std::string& row) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (quoted && row[i] == '\\' && i + 1 < row.size()) {
      out += row[i];
      out += row[++i];
      continue;
    }
    if (row[i] == '"') quoted = !quoted;
    out += row[i];
    if (row[i] == ' ' && !quoted) out += ' ';
  }
  return out;
}

// The file with each row after the header edited, and with the line ends and lead-in given.
std::string edited(const std::string& clean, const edit& row_edit, const char* line_end = "\n",
                   const std::string& lead = "") {
  std::string out = lead;
  for (const std::string& row : lines_of(clean)) out += (is_header(row) ? row : row_edit(row)) + line_end;
  return out;
}

// Rows of a surface joined two by two with ';' (a NXT row with the row after it).
std::string joined_rows(const std::string& clean) {
  std::string out;
  const std::vector<std::string> rows = lines_of(clean);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    out += rows[k];
    if (rows[k] == "NXT" && k + 1 < rows.size() && rows[k + 1].rfind("END", 0) != 0 && rows[k + 1] != "NXT") {
      out += "; " + rows[++k];
    }
    out += "\n";
  }
  return out;
}

struct harmless_form {
  const char* name;
  std::function<std::string(const std::string&)> apply;
};

const harmless_form harmless_forms[] = {
    {"a trailing blank", [](const std::string& f) { return edited(f, [](const std::string& r) { return r + " "; }); }},
    {"trailing blanks and a tab",
     [](const std::string& f) { return edited(f, [](const std::string& r) { return r + "  \t"; }); }},
    {"a comment after every row",
     [](const std::string& f) { return edited(f, [](const std::string& r) { return r + " // note"; }); }},
    {"doubled blanks", [](const std::string& f) { return edited(f, doubled_blanks); }},
    {"indented rows", [](const std::string& f) { return edited(f, [](const std::string& r) { return "   " + r; }); }},
    {"indented by tabs",
     [](const std::string& f) { return edited(f, [](const std::string& r) { return "\t" + r; }); }},
    {"CRLF line ends", [](const std::string& f) { return edited(f, [](const std::string& r) { return r; }, "\r\n"); }},
    {"a byte-order mark",
     [](const std::string& f) { return edited(f, [](const std::string& r) { return r; }, "\n", "\xEF\xBB\xBF"); }},
    {"rows joined by ';'", joined_rows},
};

std::vector<std::string> sample_lenses() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(KERU_SOURCE_DIR "/public/len"))
    if (entry.path().extension() == ".len") paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

class hand_edited : public row_entries_test {
 protected:
  // A lens of object, two air surfaces and image, surface 1 current: what a file goes into.
  static void small_lens() {
    type({"LEN NEW \"host\"", "NXT", "TH 10", "NXT", "TH 20", "NXT", "END"});
    current_surface = 1;
  }
  int insert(const std::string& text) {
    write_file("inserted.len", text);
    return run("file_insert lens current . inserted.len 1");
  }
};

TEST_F(hand_edited, HarmlessFormsOfEverySampleReadTheSameLens) {
  const std::vector<std::string> samples = sample_lenses();
  ASSERT_GE(samples.size(), 10u);
  for (const std::string& path : samples) {
    SCOPED_TRACE(path);
    const std::string clean = read_whole(path);
    ASSERT_EQ(read_path(write_file("clean.len", clean)), 0) << recorded_output;
    const std::string opened = lens_text();
    small_lens();
    ASSERT_EQ(insert(clean), 0) << recorded_output;
    const std::string inserted = lens_text();
    for (const harmless_form& form : harmless_forms) {
      SCOPED_TRACE(form.name);
      const std::string text = form.apply(clean);
      recorded_output.clear();
      EXPECT_EQ(read_path(write_file("edited.len", text)), 0) << recorded_output;
      EXPECT_EQ(lens_text(), opened);
      small_lens();
      recorded_output.clear();
      EXPECT_EQ(insert(text), 0) << recorded_output;
      EXPECT_EQ(lens_text(), inserted);
    }
  }
}

// The LEN NEW row as a user types it, the writer's focal length and surface count after the
// title included.
TEST_F(hand_edited, LenNewTypedWithItsNumbers) {
  EXPECT_EQ(run("LEN NEW \"typed\" 50 3"), 0) << recorded_output;
  EXPECT_STREQ(lens_title, "typed");
  type({"NXT", "NXT", "END"});
  EXPECT_EQ(image_surface, 2);
}

struct refused_form {
  const char* name;
  std::string text;
  int message;
};

const std::string header = "// KERU 22.2.0.5 0 0 0\n";
const std::string lens_rows = "LEN NEW \"x\" 0 3\nNXT\nGLA N-BK7\nRD 40.0\nTH 4.0\nNXT\nRD -40.0\nTH 50.0\nNXT\nEND  3\n";

std::vector<refused_form> refused_forms() {
  const std::string clean = header + lens_rows;
  const auto with_row = [&](const std::string& row) {
    std::string text = clean;
    text.insert(text.find("TH 4.0"), row + "\n");
    return header + text.substr(header.size());
  };
  return {
      {"a bare keyword", with_row("TH"), -3769},
      {"a bare radius", with_row("RD"), -3769},
      {"a bare keyword with a blank", with_row("TH "), -3769},
      {"an unknown name as a value", with_row("RD zznew"), -3768},
      {"an assignment to an unknown name", with_row("zzvar = 5"), -3768},
      {"a stray LEN NEW", with_row("LEN NEW \"stray\" 0 2"), -3770},
      {"two files joined", clean + clean, -3770},
      {"a lens row joined to a command", with_row("TH 4; quit"), -3762},
      {"a glass no catalog holds", with_row("GLA NO-SUCH-GLASS"), -3768},
  };
}

TEST_F(hand_edited, RefusedFormsLeaveTheLensAsItWas) {
  for (const refused_form& form : refused_forms()) {
    SCOPED_TRACE(form.name);
    small_lens();
    set_pref_string(pref_lens_file, "/somewhere/host.len");
    const std::string before = lens_text();
    recorded_output.clear();
    EXPECT_EQ(read_path(write_file("bad.len", form.text)), -9998);
    EXPECT_TRUE(reported("formatted", form.message)) << recorded_output;
    EXPECT_EQ(lens_text(), before);
    EXPECT_STREQ(pref_string(pref_lens_file), "/somewhere/host.len");
    recorded_output.clear();
    EXPECT_EQ(insert(form.text), -9998);
    EXPECT_TRUE(reported("formatted", form.message)) << recorded_output;
    EXPECT_EQ(lens_text(), before);
  }
}

// A stock-lens record inserts surfaces: the same forms of its rows insert the same element,
// rows that start, end or replace the lens, change the whole system or lack their value
// insert nothing and ask nothing.
TEST_F(hand_edited, StockRecordsInsertSurfacesOnly) {
  const std::string clean = "RD 20;TH 3;GLA N-BK7;NXT;RD -20";
  const auto insert_record = [&](const std::string& record) {
    EXPECT_EQ(open_one_lens_catalog("edit", "KE-2", record), 0);
    small_lens();
    recorded_output.clear();
    return insert_catalog_lens(0, false);
  };
  ASSERT_EQ(insert_record(clean), 0) << recorded_output;
  const std::string inserted = lens_text();
  for (const std::string& record :
       {std::string("RD 20 ;TH 3\t;GLA N-BK7 ; NXT ;RD -20 "), std::string("RD  20;TH  3;GLA  N-BK7;NXT;RD  -20"),
        std::string("RD 20;TH 3;GLA N-BK7;NXT;RD -20 // note"), std::string("  RD 20;\r\n  TH 3;GLA N-BK7;NXT;RD -20\r\n")}) {
    SCOPED_TRACE(record);
    EXPECT_EQ(insert_record(record), 0) << recorded_output;
    EXPECT_EQ(lens_text(), inserted);
  }
  const struct {
    const char* record;
    int message;
  } refused[] = {
      {"LEN NEW \"x\"", -3771},
      {"RD 20;TH 3;NXT;END;LEN NEW", -3771},
      {"RD 20;TH 3;NXT;RD -20;END", -3771},
      {"EBR 99;RD 20;TH 3;NXT;RD -20", -3771},
      {"RD 20;WV 0.5 0.6;NXT;RD -20", -3771},
      {"RD 20;TH;NXT;RD -20", -3787},
      {"RD 20;TH 3;NXT;RD", -3787},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.record);
    small_lens();
    const std::string before = lens_text();
    EXPECT_EQ(questions_asked([&] { EXPECT_EQ(insert_record(c.record), -9998); }), 0);
    EXPECT_TRUE(reported("formatted", c.message)) << recorded_output;
    EXPECT_FALSE(reported("box", -431)) << recorded_output;
    EXPECT_EQ(lens_text(), before);
  }
}

// Surfaces pasted from the clipboard: the same rows get the same verdict as in a file.
TEST_F(hand_edited, PastedRowsGetTheFilesVerdict) {
  const clipboard_application application;
  small_lens();
  paste("NXT;RD 40;TH 4;GLA N-BK7;");
  const std::string pasted = lens_text();
  for (const std::string text : {"NXT ; RD 40 \t;  TH  4;GLA N-BK7 // note", "  NXT;RD 40;\r\n TH 4;GLA N-BK7;\r\n",
                                 "NXT;RD 40 /* radius */;TH 4;GLA N-BK7"}) {
    SCOPED_TRACE(text);
    small_lens();
    recorded_output.clear();
    paste(text);
    EXPECT_EQ(lens_text(), pasted) << recorded_output;
  }
  for (const std::string text : {"NXT;RD 40;TH;GLA N-BK7;", "NXT;RD;TH 4;", "NXT;RD 40;LEN NEW;", "NXT;RD zznew;"}) {
    SCOPED_TRACE(text);
    small_lens();
    const std::string before = lens_text();
    recorded_output.clear();
    EXPECT_EQ(questions_asked([&] { paste(text); }), 0);
    EXPECT_TRUE(reported("formatted", -3788)) << recorded_output;
    EXPECT_EQ(lens_text(), before);
  }
}

}  // namespace
