// Lenses of our corpus (textbook designs on public catalog glasses): written, read back
// and written again, the text is the same byte for byte and the lens the same field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "lens_files_fixture.h"
#include "lensfiles/lens_reader.h"

namespace {

using round_trip = lens_files_test;

std::vector<std::string> typed_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line.rfind("//", 0) != 0) lines.push_back(line);
  return lines;
}

struct lens_fields {
  std::vector<std::vector<double>> reals;
  std::vector<std::vector<int>> codes;
  std::vector<std::string> texts;
};

// Every datum of the lens that its rows carry.
lens_fields fields() {
  lens_fields f;
  for (int s = 0; s <= image_surface; ++s) {
    const surface_record& r = surface_array[s];
    f.reals.push_back({r.CV, r.CC, r.TH, r.AP, r.TCE, r.curvature_value, r.curvature_factor, r.thickness_value,
                       r.thickness_factor, r.perfect_lens_record ? r.perfect_lens_record->PFL : 0.0});
    f.codes.push_back({r.medium_kind, r.curvature_kind, r.thickness_kind, r.aperture_kind, r.curvature_source,
                       r.thickness_source, r.glass_source, r.ap_check, r.group_kind, r.group_role});
    f.texts.push_back(std::string(r.glass_name) + "|" + (r.note ? r.note : ""));
  }
  f.reals.push_back({ebr_setting, object_na, f_number, field_angle, object_height, lens_temperature, lens_unit_mm});
  for (int w = 0; w < num_wavelengths; ++w)
    f.reals.push_back({wavelength_table[w].wavelength, wavelength_table[w].weight});
  f.codes.push_back({image_surface, stop_surface, reference_surface, aperture_spec, field_spec, num_wavelengths});
  f.texts.push_back(std::string(lens_title) + "|" + lens_designer);
  return f;
}

TEST_F(round_trip, CorpusLensesComeBackAsTheyWere) {
  int lenses = 0;
  for (const auto& entry : std::filesystem::directory_iterator(LENSFILES_CORPUS)) {
    SCOPED_TRACE(entry.path().filename().string());
    type(typed_lines(entry.path()));
    const lens_fields typed = fields();
    const std::string written = lens_text();
    ASSERT_EQ(read_path(write_file("corpus.len", written)), 0) << printed();
    const lens_fields read = fields();
    EXPECT_EQ(read.reals, typed.reals);
    EXPECT_EQ(read.codes, typed.codes);
    EXPECT_EQ(read.texts, typed.texts);
    EXPECT_EQ(lens_text(), written);
    ++lenses;
  }
  EXPECT_GE(lenses, 3);
}

// A fixed aperture of radius 0 (what the sheet leaves when 0 goes into a checked aperture
// cell, or when its check is taken off afterwards) is written as fixed and read back fixed,
// checked or not; a checked aperture of the set-up stays one. A typed AP 0 still gives the
// aperture back to the set-up.
TEST_F(round_trip, FixedAperturesOfRadiusZeroComeBackFixed) {
  struct aperture_case {
    int kind;
    int check;
    std::vector<std::string> rows;
  };
  const aperture_case cases[] = {
      {1, 0, {"AP  0.0"}},    {1, 1, {"AP  0.0", "AP CHK 0.0"}},
      {7, 0, {"APF  0.0"}},   {7, 1, {"APF  0.0", "APF CHK 0.0"}},
      {0, 1, {"AP CHK 0.0"}},
  };
  for (const aperture_case& c : cases) {
    SCOPED_TRACE(c.rows.back());
    type({"LEN NEW \"zero\"", "NXT", "RD 40", "TH 4", "GLA N-BK7", "NXT", "RD -40", "TH 40", "NXT", "END"});
    surface_record& r = surface_array[2];
    r.aperture_kind = static_cast<byte_t>(c.kind);
    r.ap_check = static_cast<byte_t>(c.check);
    r.AP = 0;
    const std::vector<std::string> all = rows();
    const auto at = std::find(all.begin(), all.end(), "TH   40.0");
    ASSERT_NE(at, all.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, at + 1 + long(c.rows.size())), c.rows);
    const lens_fields typed = fields();
    const std::string written = lens_text();
    ASSERT_EQ(read_path(write_file("zero.len", written)), 0) << printed();
    EXPECT_EQ(surface_array[2].aperture_kind, c.kind);
    EXPECT_EQ(surface_array[2].ap_check, c.check);
    if (c.kind != 0) {
      EXPECT_EQ(fields().reals, typed.reals);
    }
    EXPECT_EQ(lens_text(), written);
  }
  type({"LEN NEW \"typed\"", "NXT", "AP 5", "AP 0", "NXT", "END"});
  EXPECT_EQ(surface_array[1].aperture_kind, 0);
}

// A value typed at a surface (RD 1 ..., outside lens entry) keeps every digit on its way
// into the lens and the file: saved and read back, the lens holds the very doubles typed.
TEST_F(round_trip, TypedValuesKeepEveryDigit) {
  type({"LEN NEW \"digits\"", "NXT", "RD 40", "NXT", "END"});
  ASSERT_EQ(run("RD 1 23.713123456789012"), 0);
  ASSERT_EQ(run("TH 1 3.1415926535897931"), 0);
  ASSERT_EQ(run("AD 1 1.234567890123456e-6"), 0);
  // The number of a row as the file holds it.
  const auto written_number = [](const std::string& keyword) {
    for (const std::string& row : rows())
      if (row.rfind(keyword + " ", 0) == 0) return std::strtod(row.c_str() + keyword.size(), nullptr);
    ADD_FAILURE() << "no " << keyword << " row";
    return 0.0;
  };
  const auto expect_typed_values = [&] {
    EXPECT_EQ(surface(1).CV, 1.0 / 23.713123456789012);
    EXPECT_EQ(surface(1).TH, 3.1415926535897931);
    EXPECT_EQ(1.0 / written_number("RD"), 1.0 / 23.713123456789012);
    EXPECT_EQ(written_number("AD"), 1.234567890123456e-6);
  };
  expect_typed_values();
  const std::string written = lens_text();
  ASSERT_EQ(read_path(write_file("digits.len", written)), 0) << printed();
  expect_typed_values();
  EXPECT_EQ(lens_text(), written);
}

}  // namespace

namespace {

// Quoted texts come back as typed, with their quotes and backslashes (a lone backslash
// would otherwise escape the character after it on reading).
TEST_F(round_trip, QuotedTextsKeepQuotesAndBackslashes) {
  const struct {
    const char* typed;  // as the command line takes it
    const char* text;   // what the note holds
  } notes[] = {
      {"\"say \\\"hi\\\"\"", "say \"hi\""},
      {"\"C:\\\\new\\\\table\"", "C:\\new\\table"},
      {"\"end \\\\\"", "end \\"},
  };
  for (const auto& n : notes) {
    SCOPED_TRACE(n.text);
    type({"LEN NEW \"a \\\"b\\\" \\\\c\"", "DES \"d\\\\e\"", "NXT", std::string("NOT ") + n.typed, "LMO ELE",
          "LMN \"x\\\\\\\"y\"", "NXT", "LME", "NXT", "END"});
    ASSERT_NE(surface(1).note, nullptr);
    ASSERT_STREQ(surface(1).note, n.text);
    const std::string written = lens_text();
    ASSERT_EQ(run("LEN NEW \"other\""), 0);
    ASSERT_EQ(run("END"), 0);
    ASSERT_EQ(read_path(write_file("texts.len", written)), 0) << printed();
    ASSERT_NE(surface(1).note, nullptr);
    EXPECT_STREQ(surface(1).note, n.text);
    EXPECT_STREQ(lens_title, "a \"b\" \\c");
    EXPECT_STREQ(lens_designer, "d\\e");
    EXPECT_EQ(std::string(surface(1).group_name).substr(0, 3), "x\\\"");
  }
}

}  // namespace

namespace {

// The lens drawing's settings after the lens block: a row for each that differs from a
// new lens's, the ray sets by number; read back they give the same file again.
TEST_F(round_trip, DrawingConditionsComeBack) {
  type({"LEN NEW \"drawn\"", "ANG 10", "NXT", "GLA N-BK7", "RD 40", "TH 5", "NXT", "RD -40", "TH 60", "NXT", "END"});
  for (const auto& row : rows()) EXPECT_NE(row.rfind("DL", 0), 0u) << row;  // a new lens's drawing writes nothing
  type({"DLNF 4", "DLNR 3 7", "DLFP 1 0.5", "DLYF 0 Off", "DLWN 2 3", "DLHR On", "DLAS On", "DLVA 45", "DLSR 100",
        "DLID 1.5", "DLFS 1"});
  const std::vector<std::string> expected = {"DLID 1.5",    "DLFS 1",      "DLVA 45",   "DLNF 4",
                                             "DLYF  0 Off", "DLFP  1 0.5", "DLWN  2 3", "DLNR  3 7",
                                             "DLAS On",     "DLHR On",     "DLSR 100"};
  std::vector<std::string> written;
  for (const auto& row : rows())
    if (row.rfind("DL", 0) == 0) written.push_back(row);
  EXPECT_EQ(written, expected);
  const std::string text = lens_text();
  type({"LEN NEW \"other\"", "END"});
  ASSERT_EQ(read_path(write_file("drawn.len", text)), 0) << printed();
  EXPECT_EQ(lens_text(), text);
}

}  // namespace
