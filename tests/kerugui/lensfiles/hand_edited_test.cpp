// Lens rows edited by hand, fed to every reader of lens rows (open, file insertion, the lens
// sheet's paste and a stock-lens record): the forms an editor leaves (blanks, tabs, comments,
// indentation, CRLF, a byte-order mark, rows joined by ';') read the same lens as the clean
// text; the forms that are no lens are refused whole, with the lens in memory as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../recording_sink.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lensfiles/lens_files.h"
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

// Surface rows, one a line, without the stop's row.
std::string without_stop_row(const std::string& rows) {
  std::string out;
  for (const std::string& r : lines_of(rows))
    if (r.compare(0, 3, "AST") != 0 || (r.size() > 3 && r[3] != ' ')) out += r + "\n";
  return out;
}

bool is_header(const std::string& row) { return row.rfind("// KERU", 0) == 0; }

// Every blank outside double quotes replaced by blanks (two blanks, a tab).
edit blanks_as(const std::string& blanks) {
  return [blanks](const std::string& row) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (quoted && row[i] == '\\' && i + 1 < row.size()) {
        out += row[i];
        out += row[++i];
        continue;
      }
      if (row[i] == '"') quoted = !quoted;
      out += row[i] == ' ' && !quoted ? blanks : std::string(1, row[i]);
    }
    return out;
  };
}

// The LEN NEW row without the focal length and surface count after its title, the END row
// without its surface count: as a file written by hand has them.
std::string without_counts(const std::string& row) {
  if (row.rfind("LEN NEW \"", 0) == 0) return row.substr(0, row.find('"', 9) + 1);
  if (row.rfind("END ", 0) == 0) return "END";
  return row;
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

// A form of the rows an editor leaves: the reader's text (a whole file, or the surface rows)
// edited; file is the sample's whole file, for the forms that join files.
struct form {
  const char* name;
  std::function<std::string(const std::string& text, const std::string& file)> apply;
};

form row_edit(const char* name, const edit& e) {
  return {name, [e](const std::string& t, const std::string&) { return edited(t, e); }};
}

const form harmless_forms[] = {
    row_edit("a trailing blank", [](const std::string& r) { return r + " "; }),
    row_edit("trailing blanks and a tab", [](const std::string& r) { return r + "  \t"; }),
    row_edit("a comment after every row", [](const std::string& r) { return r + " // note"; }),
    row_edit("a block comment after every row", [](const std::string& r) { return r + " /* note */"; }),
    row_edit("doubled blanks", blanks_as("  ")),
    row_edit("tabs for blanks", blanks_as("\t")),
    row_edit("indented rows", [](const std::string& r) { return "   " + r; }),
    row_edit("indented by tabs", [](const std::string& r) { return "\t" + r; }),
    {"CRLF line ends",
     [](const std::string& t, const std::string&) { return edited(t, [](const std::string& r) { return r; }, "\r\n"); }},
    {"a byte-order mark",
     [](const std::string& t, const std::string&) {
       return edited(t, [](const std::string& r) { return r; }, "\n", "\xEF\xBB\xBF");
     }},
    {"rows joined by ';'", [](const std::string& t, const std::string&) { return joined_rows(t); }},
    row_edit("LEN NEW and END without the writer's numbers", without_counts),
};

// The text with row put in after its first NXT row, among a surface's rows.
form with_row(const char* name, const std::string& row) {
  return {name, [row](const std::string& t, const std::string&) {
            std::string out;
            bool put = false;
            for (const std::string& r : lines_of(t)) {
              out += r + "\n";
              if (!put && r.find_first_not_of(" \t") != std::string::npos &&
                  r.compare(r.find_first_not_of(" \t"), 3, "NXT") == 0) {
                out += row + "\n";
                put = true;
              }
            }
            return out;
          }};
}

// A form that is no lens, with the message a file reader gives (its file and line) and the
// one a stock record gives (its catalog, part and item); a paste names the line it refuses.
struct refused_form {
  form change;
  int file_message;
  int record_message;
};

constexpr int msg_record_damaged = -3787, msg_record_not_surfaces = -3771, msg_paste_refused = -3788;
// A record's item the compiler does not read is named with the compiler's reason, as a
// file's line is.
constexpr int msg_record_row_unread = -3985;

const refused_form refused_forms[] = {
    {with_row("a bare keyword", "TH"), -3769, msg_record_damaged},
    {with_row("a bare radius with a blank", "RD "), -3769, msg_record_damaged},
    {with_row("a bare keyword with a comment", "TH // the value is lost"), -3769, msg_record_damaged},
    {with_row("an unknown name as a value", "RD zznew"), -3768, msg_record_row_unread},
    {with_row("an assignment to an unknown name", "zzvar = 5"), -3768, msg_record_row_unread},
    {with_row("a glass no catalog holds", "GLA NO-SUCH-GLASS"), -3768, msg_record_damaged},
    {with_row("a lens row joined to a command", "TH 4; quit"), -3762, msg_record_damaged},
    {with_row("a stray LEN NEW", "LEN NEW \"stray\" 0 2"), -3770, msg_record_not_surfaces},
    {{"two files joined", [](const std::string&, const std::string& file) { return file + file; }},
     -3770,
     msg_record_not_surfaces},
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
  // A lens of object, two air surfaces and image, surface 1 current: what a text goes into.
  static void small_lens() {
    type({"LEN NEW \"host\"", "NXT", "TH 10", "NXT", "TH 20", "NXT", "END"});
    current_surface = 1;
  }

  // The sample's surfaces between the object and the image as the sheet copies them, a row
  // a line.
  std::string surface_rows(const std::string& file) {
    EXPECT_EQ(read_path(write_file("sample.len", file)), 0) << recorded_output;
    std::string rows;
    for (const std::string& item : catalog_record_items(surface_clipboard_text(1, image_surface - 1)))
      rows += item + "\n";
    return rows;
  }

  // A reader of lens rows: whether it reads a whole lens file (else a lens's surface rows),
  // whether those rows may put the stop (a stock record may not: a bought lens has no say
  // over the user's stop), how it reads a text into the small lens (0 when it read it) and
  // the message it refuses a form with.
  struct reader {
    const char* name;
    bool whole_file;
    bool puts_stop;
    std::function<int(hand_edited& t, const std::string& text)> read;
    int (*message)(const refused_form& f);
  };
  static int file_message(const refused_form& f) { return f.file_message; }
  static int paste_message(const refused_form&) { return msg_paste_refused; }
  static int record_message(const refused_form& f) { return f.record_message; }
  static const std::vector<reader>& readers() {
    static const std::vector<reader> all = {
        {"open", true, true, [](hand_edited& t, const std::string& text) { return read_path(t.write_file("edited.len", text)); },
         file_message},
        {"file_insert", true, true,
         [](hand_edited& t, const std::string& text) {
           t.write_file("inserted.len", text);
           return run("file_insert lens current . inserted.len 1");
         },
         file_message},
        {"the sheet's paste", false, true,
         [](hand_edited&, const std::string& text) {
           paste(text);
           return reported("formatted", msg_paste_refused) ? -1 : 0;
         },
         paste_message},
        {"a stock record", false, false,
         [](hand_edited& t, const std::string& text) {
           EXPECT_EQ(t.open_one_lens_catalog("edit", "KE-2", text), 0);
           return insert_catalog_lens(0, false);
         },
         record_message},
    };
    return all;
  }
};

// Every sample lens, every form through every reader: a harmless form reads what the clean
// text reads; a form that is no lens is refused with its message, asks nothing, and leaves
// the lens (and the name of its file) as it was.
TEST_F(hand_edited, EveryReaderGivesEveryFormOneVerdict) {
  const clipboard_application application;
  const std::vector<std::string> samples = sample_lenses();
  ASSERT_GE(samples.size(), 10u);
  for (const std::string& path : samples) {
    SCOPED_TRACE(path);
    const std::string file = read_whole(path);
    const std::string surfaces = surface_rows(file);
    for (const reader& r : readers()) {
      SCOPED_TRACE(r.name);
      const std::string clean = r.whole_file ? file : r.puts_stop ? surfaces : without_stop_row(surfaces);
      small_lens();
      const std::string host = lens_text();
      recorded_output.clear();
      ASSERT_EQ(r.read(*this, clean), 0) << recorded_output;
      const std::string read_clean = lens_text();
      ASSERT_NE(read_clean, host);
      for (const form& f : harmless_forms) {
        SCOPED_TRACE(f.name);
        small_lens();
        recorded_output.clear();
        EXPECT_EQ(r.read(*this, f.apply(clean, file)), 0) << recorded_output;
        EXPECT_EQ(lens_text(), read_clean);
      }
      for (const refused_form& f : refused_forms) {
        SCOPED_TRACE(f.change.name);
        small_lens();
        set_pref_string(pref_lens_file, "/somewhere/host.len");
        const std::string before = lens_text();
        recorded_output.clear();
        EXPECT_EQ(questions_asked([&] { EXPECT_NE(r.read(*this, f.change.apply(clean, file)), 0); }), 0);
        EXPECT_TRUE(reported("formatted", r.message(f))) << recorded_output;
        EXPECT_EQ(lens_text(), before);
        EXPECT_STREQ(pref_string(pref_lens_file), "/somewhere/host.len");
      }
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

// A stock-lens record inserts surfaces: rows that start, end or replace the lens or change
// the whole system insert nothing and ask nothing.
TEST_F(hand_edited, StockRecordsInsertSurfacesOnly) {
  for (const char* record : {"LEN NEW \"x\"", "RD 20;TH 3;NXT;END;LEN NEW", "RD 20;TH 3;NXT;RD -20;END",
                             "EBR 99;RD 20;TH 3;NXT;RD -20", "RD 20\nWV 0.5 0.6\nNXT\nRD -20"}) {
    SCOPED_TRACE(record);
    small_lens();
    const std::string before = lens_text();
    ASSERT_EQ(open_one_lens_catalog("edit", "KE-2", record), 0);
    recorded_output.clear();
    EXPECT_EQ(questions_asked([&] { EXPECT_EQ(insert_catalog_lens(0, false), -9998); }), 0);
    EXPECT_TRUE(reported("formatted", msg_record_not_surfaces)) << recorded_output;
    EXPECT_FALSE(reported("box", -431)) << recorded_output;
    EXPECT_EQ(lens_text(), before);
  }
}

}  // namespace
