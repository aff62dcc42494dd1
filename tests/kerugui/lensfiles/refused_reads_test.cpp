// What a refused read leaves: the lens exactly as it was, every value of it, also what the
// writer cannot write so that it reads back; and rows whose values name what the surface
// does not have are refused, not taken with a word.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../recording_sink.h"
#include "lens/lens.h"
#include "lens_files_fixture.h"
#include "lensfiles/lens_files.h"
#include "lensfiles/lens_state.h"
#include "raytrace/raytrace.h"

namespace {

using refused_reads = lens_files_test;

// Every lens-level value, byte for byte.
std::vector<unsigned char> lens_level_bytes() {
  std::vector<unsigned char> bytes;
  for_each_lens_level_value([&bytes](const auto& value) {
    const auto* b = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), b, b + sizeof value);
  });
  return bytes;
}

// The values of a surface record (the numbers before its pointers, the counts, kinds and
// names after them) and what its records hold, NaN equal to NaN.
struct surface_values {
  std::vector<unsigned char> numbers, kinds;
  std::string note, element_title;
  std::vector<double> asphere, tolerances;
  bool operator==(const surface_values&) const = default;
};

surface_values values_of(const surface_record& r) {
  surface_values v;
  const auto* base = reinterpret_cast<const unsigned char*>(&r);
  v.numbers.assign(base + offsetof(surface_record, CV), base + offsetof(surface_record, note));
  v.kinds.assign(base + offsetof(surface_record, DOR), base + offsetof(surface_record, group_name) + sizeof r.group_name);
  if (r.note) v.note = r.note;
  if (r.element_record) v.element_title = r.element_record->title;
  if (r.asphere_record) v.asphere.assign(r.asphere_record->nominal, r.asphere_record->nominal + r.asphere_record->nominal_count);
  if (r.tolerance_record) v.tolerances.assign(std::begin(r.tolerance_record->value), std::end(r.tolerance_record->value));
  return v;
}

struct whole_lens {
  std::vector<unsigned char> level;
  std::vector<surface_values> surfaces;
  std::vector<double> wavelengths;
  std::vector<double> ref_ray;
  std::string file_name;
  bool modified = false;
  bool operator==(const whole_lens&) const = default;
};

whole_lens whole() {
  whole_lens w;
  w.level = lens_level_bytes();
  for (int s = 0; s <= image_surface; ++s) w.surfaces.push_back(values_of(surface_array[s]));
  for (int k = 0; k < num_wavelengths; ++k) w.wavelengths.push_back(wavelength_table[k].wavelength);
  w.ref_ray.assign(std::begin(ref_ray_settings), std::end(ref_ray_settings));
  w.file_name = pref_string(pref_lens_file);
  w.modified = lens_modified();
  return w;
}

const std::vector<std::string> singlet = {"LEN NEW \"kept\"",   "WV 0.5876 0.4861", "NXT",          "RD 40",
                                          "TH 4",               "GLA N-BK7",        "NOT \"front\"", "ASP ASR 4",
                                          "NXT",                "RD -40",           "TH 50",        "NXT",
                                          "SNO1 \"a note\"",    "END"};

// Values the writer cannot write so that they read back (a thickness that is no number, a
// glass name with a line end in it), values it does not write at all (the traced object
// point), and a lens changed since its save: a refused open or insertion leaves every one.
TEST_F(refused_reads, ARefusedReadLeavesTheLensAsItWasValueForValue) {
  type(singlet);
  ASSERT_TRUE(surface(1).asphere_record);
  surface(1).asphere_record->nominal[2] = 1.25e-5;
  surface(2).TH = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(surface(1).glass_name, "F2\n;quit  ", 11);
  ref_ray_settings[1] = 0.5;
  set_pref_string(pref_lens_file, "/somewhere/kept.len");
  record_saved_checksums();
  surface(1).CV = 1.0 / 41;
  const whole_lens before = whole();
  ASSERT_TRUE(before.modified);
  const std::string header = "// KERU 22.2.0.5 0 0 0\n";
  // Each file runs rows into the lens before the row that refuses it.
  const struct {
    const char* name;
    std::string text;
    const char* command;
  } cases[] = {
      {"an open refused at its last row",
       header + "LEN NEW \"x\" 0 2\nWV 0.7\nNXT\nRD 9\nGLA \"F2\" 1.6 1.6 1.6\nNXT\nEND  2\nRD 5.0\n",
       "open lens current . refused.len no"},
      {"an open cut inside a surface", header + "LEN NEW \"x\" 0 3\nUNI 25.4\nNXT\nRD 7.5\nTH 2.0\nNXT\nRD -4",
       "open lens current . refused.len no"},
      {"an insertion refused at its last row", header + "LEN NEW \"x\" 0 2\nNXT\nRD 9\nTH 1\nNXT\nEND  2\nRD 5.0\n",
       "file_insert lens current . refused.len 1"},
  };
  for (const auto& c : cases) {
    write_file("refused.len", c.text);
    recorded_output.clear();
    EXPECT_NE(run(c.command), 0) << c.name;
    const whole_lens after = whole();
    EXPECT_EQ(after.level, before.level) << c.name;
    ASSERT_EQ(after.surfaces.size(), before.surfaces.size()) << c.name;
    for (std::size_t s = 0; s < before.surfaces.size(); ++s) EXPECT_EQ(after.surfaces[s], before.surfaces[s]) << c.name << " surface " << s;
    EXPECT_EQ(after.wavelengths, before.wavelengths) << c.name;
    EXPECT_EQ(after.ref_ray, before.ref_ray) << c.name;
    EXPECT_EQ(after.file_name, before.file_name) << c.name;
    EXPECT_EQ(after.modified, before.modified) << c.name;
    EXPECT_TRUE(std::isnan(surface(2).TH)) << c.name;
  }
}

// A coefficient or vertex the surface does not have refuses the row, and so the file, with
// the line and the reason; it is never taken as done with a word printed.
TEST_F(refused_reads, RowsNamingWhatTheSurfaceLacksRefuseTheFile) {
  type(singlet);
  const whole_lens before = whole();
  const std::string lens = "// KERU 22.2.0.5 0 0 0\nLEN NEW \"x\" 0 2\nNXT\nRD 9\nTH 1\n";
  const struct {
    const char* name;
    std::string rows;
    int reason;  // 0: a limit the command language words
  } cases[] = {
      {"a coefficient beyond any asphere", "ASP ASR 4\nAS_ 2147483647 1\n", -594},
      {"a coefficient without an asphere", "AS_ 4 1\n", -597},
      {"a gradient coefficient below 0", "GDT GRD\nGNZ_ -1 1\n", -596},
      {"a gradient coefficient beyond the kind", "GDT ARG\nGNZ_ 3 1\n", -596},
      {"a special-aperture vertex beyond four", "APN 1\nAVX7 0 2.0\n", 0},
  };
  for (const auto& c : cases) {
    recorded_output.clear();
    write_file("lacks.len", lens + c.rows + "NXT\nEND  2\n");
    EXPECT_NE(run("open lens current . lacks.len no"), 0) << c.name;
    // The file and line (with the reason where the message stand-ins pass it on), and the reason.
    EXPECT_TRUE(reported("formatted", -3768) || reported("formatted", -3786)) << c.name << recorded_output;
    if (c.reason) {
      EXPECT_TRUE(reported("formatted", c.reason)) << c.name << recorded_output;
    }
    EXPECT_TRUE(whole() == before) << c.name;
  }
  // A special-aperture entry the surface does not have is said in a box and changes nothing;
  // the file reads on, its other rows taken.
  recorded_output.clear();
  write_file("lacks.len", lens + "APN 1\nAY1 5 2.0\nAY1 0 3.0\nNXT\nEND  2\n");
  EXPECT_EQ(run("open lens current . lacks.len no"), 0) << recorded_output;
  EXPECT_TRUE(reported("box", -611)) << recorded_output;
  ASSERT_EQ(surface(1).special_aperture_count, 1);
  EXPECT_EQ(surface(1).special_apertures[0].sa_y[0], 3.0);
}

}  // namespace
