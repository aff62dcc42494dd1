// Files damaged as a full disk, a bad copy or a hand edit leave them (cut at every offset,
// bytes flipped, rows added after the lens's END row) given to every reader of them: a lens
// file opened and inserted, a stock-lens catalog record inserted, a table file opened. Each
// either refuses the file and leaves its state as it was, or reads the file whole: a cut
// file is taken only when nothing of it was lost, and any other damage taken is what the
// file says, pointed out where the file can tell (its sums, its focal length, a failing row).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/program_folders.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "../recording_sink.h"
#include "lens_files_fixture.h"
#include "lensfiles/lens_file_blocks.h"
#include "lensfiles/stock_lens_catalog.h"
#include "optimize/optimize.h"
#include "textout/database/cdb_table.h"

namespace {

// A damaged copy of a file, and whether it is a cut (a beginning of the file, which can
// only have lost what the file said).
struct damaged {
  std::string text;
  bool cut;
};

// Every cut, and a flip of the low bit and of the case bit of every byte (every third byte
// of a longer file, which keeps the test quick), and the rows added at the end.
std::vector<damaged> damaged_copies(const std::string& whole, const std::vector<std::string>& added) {
  std::vector<damaged> out;
  for (std::size_t n = 0; n < whole.size(); ++n) out.push_back({whole.substr(0, n), true});
  const std::size_t step = whole.size() > 600 ? 3 : 1;
  for (std::size_t i = 0; i < whole.size(); i += step)
    for (const char bit : {'\x01', '\x20'}) {
      std::string text = whole;
      text[i] = static_cast<char>(text[i] ^ bit);
      out.push_back({text, false});
    }
  for (const std::string& rows : added) out.push_back({whole + rows, false});
  return out;
}

// Rows added after a lens's END row (at the end of the file): a surface, data of a surface,
// data of the whole lens, another block.
const std::vector<std::string> rows_after_end = {
    "NXT\n",    "NXT\nRD 5.0\n", "RD 5.0\n", "TH 3.0\n",    "GLA N-BK7\n",
    "END  3\n", "EBR 3.0\n",     "WV 0.5\n", "DES \"x\"\n", "VAR NEW\nV 1 2 0 TH 0.0 0.0 1.0 1e-07\nEND\n"};

class damaged_inputs : public lens_files_test {
 protected:
  void SetUp() override {
    lens_files_test::SetUp();
    // The optimizer's blocks and commands, as the program has them: VAR and OPE rows.
    register_optimize_builtins();
    register_optimize_lens_file_blocks();
  }
  void TearDown() override {
    register_lens_file_blocks({});
    unload_lens_catalog();
    cdb_reset();
    lens_files_test::TearDown();
  }
  // A doublet with conditions after its lens and both blocks: every part of a file a cut
  // can take away.
  static void full_lens() {
    type({"LEN NEW \"cemented\"",
          "EBR 10",
          "NXT",
          "RD 61.07",
          "TH 4",
          "GLA N-BK7",
          "NXT",
          "RD -44.18",
          "TH 2.5",
          "GLA F2",
          "NXT",
          "RD -128.9",
          "TH 96.5",
          "NXT",
          "END",
          "DLNR 1 7",
          "SDAD 12",
          "OPDF 0.002",
          "VAR NEW",
          "V 1 1 0 CV",
          "END",
          "OPE NEW",
          "O 1 \"EFL\" 1 \"f\"",
          "END"});
  }
  static void base_lens() {
    type({"LEN NEW \"base\"", "NXT", "RD 40", "TH 4", "GLA N-BK7", "NXT", "RD -40", "TH 50", "NXT", "END"});
    set_pref_string(pref_lens_file, "/somewhere/base.len");
  }
  // The read told of damage: the header sums, the focal length, a failing row.
  static bool damage_reported() {
    return reported("box", -3767) || reported("box", -3784) ||
           recorded_output.find("Error at line") != std::string::npos;
  }
  // What a reader of lens files did with each damaged copy of whole, into the lens base.
  void expect_refused_or_whole(const std::string& what, const std::string& whole, int (*entry)(damaged_inputs&)) {
    base_lens();
    const std::string before = lens_text();
    write_file("damaged.len", whole);
    ASSERT_EQ(entry(*this), 0) << what << recorded_output;
    const std::string read_whole = lens_text();
    int refused = 0, taken = 0;
    for (const damaged& d : damaged_copies(whole, rows_after_end)) {
      base_lens();
      write_file("damaged.len", d.text);
      recorded_output.clear();
      const int status = entry(*this);
      const std::string after = lens_text();
      if (status != 0) {
        ++refused;
        EXPECT_EQ(after, before) << what << ", refused:\n" << d.text;
        EXPECT_STREQ(pref_string(pref_lens_file), "/somewhere/base.len") << what << ":\n" << d.text;
        continue;
      }
      ++taken;
      if (d.cut) EXPECT_EQ(after, read_whole) << what << ", cut and taken:\n" << d.text;
      else EXPECT_TRUE(after == read_whole || damage_reported()) << what << ", damaged and taken silently:\n" << d.text;
    }
    EXPECT_GT(refused, 0) << what;
    EXPECT_GT(taken, 0) << what;
  }
  static int open_damaged(damaged_inputs& t) { return t.read_path(t.folder_ + "/damaged.len"); }
  static int insert_damaged(damaged_inputs&) { return run("file_insert lens current . damaged.len 1"); }
};

TEST_F(damaged_inputs, LensFilesAreRefusedOrReadWhole) {
  full_lens();
  const std::string whole = lens_text();
  ASSERT_NE(whole.find("VAR NEW"), std::string::npos);
  ASSERT_NE(whole.find("OPE NEW"), std::string::npos);
  ASSERT_NE(whole.find("DLNR"), std::string::npos);
  expect_refused_or_whole("open", whole, open_damaged);
  expect_refused_or_whole("file_insert", whole, insert_damaged);
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A record of the stock-lens catalog read by the rules of the command line, apart from the
// program: names in either case, every control character a blank; radii, thicknesses and
// glasses of the surfaces, a NXT row between surfaces.
struct record_surface {
  double cv = 0, th = 0;
  std::string glass;
};
std::vector<record_surface> surfaces_of(std::string record) {
  for (char& c : record)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  std::vector<record_surface> out(1);
  std::stringstream items(record);
  for (std::string item; std::getline(items, item, ';');) {
    std::istringstream words(item);
    std::string keyword, value;
    words >> keyword >> value;
    keyword = upper(keyword);
    const double number = std::strtod(value.c_str(), nullptr);
    if (keyword == "NXT") out.emplace_back();
    else if (keyword == "RD") out.back().cv = number == 0 ? 0 : 1 / number;
    else if (keyword == "TH") out.back().th = number;
    else if (keyword == "GLA") out.back().glass = value;
  }
  return out;
}

TEST_F(damaged_inputs, CatalogRecordsAreRefusedOrInsertedWhole) {
  public_directory = folder_;
  std::filesystem::create_directories(folder_ + "/bin/lmo");
  const std::vector<std::string> records = {
      "RD 25.2828;TH 3.200;GLA N-BK7;NXT;RD -25.2828",
      "RD 14.1191;TH 4.600;GLA N-BK7;NXT;RD -14.1191;TH 1.500;GLA N-SF5;NXT;RD -88.8779"};
  std::string dat, dir = std::to_string(records.size()) + "\n";
  std::vector<std::size_t> offsets;
  for (std::size_t k = 0; k < records.size(); ++k) {
    offsets.push_back(dat.size());
    dir += std::to_string(dat.size()) + "," + std::to_string(records[k].size()) + ",1,KD-" + std::to_string(k) +
           ",25,12.7,0\n";
    dat += records[k] + "\n";
  }
  write_file("bin/lmo/damaged.dir", dir);
  int refused = 0, taken = 0;
  for (const damaged& d : damaged_copies(dat, {"RD 5;NXT;RD 7\n"})) {
    for (std::size_t k = 0; k < records.size(); ++k) {
      unload_lens_catalog();
      write_file("bin/lmo/damaged.dat", d.text);
      base_lens();
      current_surface = 1;
      const std::string before = lens_text();
      recorded_output.clear();
      const int status = open_lens_catalog("damaged") == 0 ? insert_catalog_lens(static_cast<int>(k), true) : -9998;
      if (status != 0) {
        ++refused;
        EXPECT_EQ(lens_text(), before) << "record " << k << ", refused:\n" << d.text;
        continue;
      }
      ++taken;
      // The record as the damaged file holds it, surface by surface, in the lens.
      const std::vector<record_surface> expected = surfaces_of(d.text.substr(offsets[k], records[k].size()));
      for (std::size_t s = 0; s < expected.size(); ++s) {
        const surface_record& r = surface(1 + static_cast<int>(s));
        EXPECT_EQ(r.CV, expected[s].cv) << "record " << k << " surface " << s << ":\n" << d.text;
        if (s + 1 < expected.size()) {
          EXPECT_EQ(r.TH, expected[s].th) << "record " << k << ":\n" << d.text;
        }
        EXPECT_EQ(upper(r.glass_name).rfind(upper(expected[s].glass), 0), 0u) << "record " << k << ":\n" << d.text;
      }
      EXPECT_EQ(image_surface, 3 + static_cast<int>(expected.size())) << "record " << k << ":\n" << d.text;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

TEST_F(damaged_inputs, TableFilesAreRefusedOrReadWhole) {
  // An imported text asks for its delimiter and whether its first line holds the headings.
  cdb_ask.prompt_int = [](int descriptor, int& answer) {
    answer = descriptor == 105 ? ',' : 1;
    return 0;
  };
  const std::string whole =
      ",=lb....cdb3%-12s%h10.4f%k5td\n1=positive,2=negative\ndbcb_default,Add,Sort,,,,,,,,,Stock list\n"
      "Name,Focal,Kind\nL1,50.5,1\nL2,-25.0,2\nDoublet 3,100.25,1\n";
  const std::string good = write_file("good.cdb", whole);
  cdb.file_name = good;
  ASSERT_EQ(cdb_read_file(), 0);
  const std::string as_read = cdb_file_text(cdb.table);
  std::vector<std::string> whole_rows;
  for (int r = 0; r < cdb.table.row_count(); ++r) whole_rows.push_back(cdb_row_line(cdb.table, r));
  int refused = 0, taken = 0;
  for (const damaged& d : damaged_copies(whole, {"L4,12.5,2\n", "L4\n"})) {
    cdb.file_name = good;
    ASSERT_EQ(cdb_read_file(), 0);
    cdb.file_name = write_file("damaged.cdb", d.text);
    if (cdb_read_file() != 0) {
      ++refused;
      EXPECT_EQ(cdb_file_text(cdb.table), as_read) << "refused:\n" << d.text;
      continue;
    }
    ++taken;
    // Every line after the header, the choice lines, the sheet line and the headings is a
    // row of the table (a table without one gets a row of zeros); a cut keeps the rows it
    // holds as they were.
    const std::size_t lines = static_cast<std::size_t>(std::count(d.text.begin(), d.text.end(), '\n')) +
                              (!d.text.empty() && d.text.back() != '\n');
    if (d.text.find('%') == std::string::npos || d.text.find("cdb") != 8) continue;
    std::size_t header_lines = 3;
    for (const cdb_column& c : cdb.table.columns) header_lines += !c.choices.empty();
    EXPECT_EQ(static_cast<std::size_t>(cdb.table.row_count()), std::max<std::size_t>(lines - header_lines, 1))
        << d.text;
    if (d.cut && lines > header_lines) {
      for (int r = 0; r < cdb.table.row_count(); ++r) {
        EXPECT_EQ(cdb_row_line(cdb.table, r), whole_rows[std::size_t(r)]) << "cut and taken:\n" << d.text;
      }
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

}  // namespace
