// Ray-data files read as a source-modelling tool writes them: headers, both versions,
// wavelength lines, placement of the source and lens units.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "../recording_sink.h"
#include "lens_files_fixture.h"
#include "lensfiles/ray_data.h"

namespace {

class ray_data : public lens_files_test {
 protected:
  void TearDown() override {
    close_ray_data(plain_ray_reader());
    close_ray_data(source_ray_reader());
    lens_files_test::TearDown();
  }
  std::string source_file(const std::string& name, const std::string& version, const std::string& records) {
    return write_file(name, "!! Source file: test\n" + version + "\nh3\nh4\nh5\nh6\nh7\n" + records);
  }
  int open(ray_data_file& reader, const std::string& path) {
    int version = 0;
    return open_ray_data(reader, path, version);
  }
};

TEST_F(ray_data, OpeningChecksNameAndHeader) {
  const std::string good = "!! Source file: x\nVersion:1.0\n3\n4\n5\n6\n7\n1 2 3 4 5 6 7\n";
  struct case_t {
    const char* name;
    std::string text;
    int status;
  } cases[] = {
      {"rays.mdb", good, ray_data_database_file},
      {"RAYS.MDB", good, ray_data_database_file},
      {"rays.Mdb", good, ray_data_database_file},
      {"rays.txt", good, ray_data_done},
      {"rays", good, ray_data_done},
      {"rays.mdbx", good, ray_data_done},
      {"six.txt", "!! Source file: x\nVersion:1.0\n3\n4\n5\n6\n", ray_data_ended},
      {"other.txt", "!! source file: x\nVersion:1.0\n3\n4\n5\n6\n7\n", ray_data_not_source_file},
      {"empty.txt", "", ray_data_ended},
  };
  for (const auto& c : cases) {
    const std::string path = write_file(c.name, c.text);
    EXPECT_EQ(open(plain_ray_reader(), path), c.status) << c.name;
    EXPECT_EQ(ccl_flag_test(flag_ray_data_open) != 0, c.status == ray_data_done) << c.name;
    close_ray_data(plain_ray_reader());
  }
  // The database extension is refused before any look at the disk.
  EXPECT_EQ(open(plain_ray_reader(), folder_ + "/missing.MDB"), ray_data_database_file);
  EXPECT_EQ(open(plain_ray_reader(), folder_ + "/missing.txt"), ray_data_cannot_open);
}

// A file that fails to open leaves no file to read: both readers answer "no more records", so
// that a loop reading while the answer is 0 ends. So before any file was opened.
TEST_F(ray_data, WithNoFileOpenThereAreNoMoreRecords) {
  ray_record r{};
  EXPECT_EQ(read_plain_ray(plain_ray_reader(), r), ray_data_ended);
  EXPECT_EQ(read_source_ray(source_ray_reader(), r), ray_data_ended);
  const std::string failing[] = {
      write_file("empty.txt", ""),
      write_file("binary.txt", std::string("\x7f"
                                           "ELF\x02\x01\x01\0\0\0\xff\xfe\n\0\x01",
                                           15)),
      write_file("cut.txt", "!! Source file: cut in its header\nVersion:1.2\nUnits: mm\n"),
      folder_ + "/missing.txt",
      folder_ + "/rays.mdb",
  };
  for (const std::string& path : failing) {
    SCOPED_TRACE(path);
    for (ray_data_file* reader : {&plain_ray_reader(), &source_ray_reader()}) {
      EXPECT_NE(open(*reader, path), ray_data_done);
      int reads = 0;
      const bool plain = reader == &plain_ray_reader();
      while ((plain ? read_plain_ray(*reader, r) : read_source_ray(*reader, r)) == ray_data_done && reads < 10) ++reads;
      EXPECT_EQ(reads, 0);
      EXPECT_FALSE(ccl_flag_test(flag_ray_data_open));
    }
  }
}

// Values no ray can have are refused with the record, said with the file and the line; the
// records after them read as ever, except the rays under a refused wavelength, and the
// wavelength table does not take such a wavelength.
TEST_F(ray_data, RecordsThatNoRayCanHaveAreRefused) {
  struct case_t {
    const char* line;
    int message;
    int next;  // the status of the ray that follows
  } cases[] = {
      {"Ray 1 2 nan 0 0 1 1", -3900, ray_data_done},       {"Ray 1 2 3 0 0 1 inf", -3900, ray_data_done},
      {"Ray -infinity 2 3 0 0 1 1", -3900, ray_data_done}, {"Ray 1 2 3 0 0 1e999 1", -3900, ray_data_done},
      {"Ray 1 -1e400 3 0 0 1 1", -3900, ray_data_done},    {"Wavelength -0.6328", -3901, ray_data_short_record},
      {"Wavelength 0", -3901, ray_data_short_record},      {"Wavelength NaN", -3901, ray_data_short_record},
  };
  const int wavelengths = num_wavelengths;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string path = source_file("bad.txt", "Version:1.2", std::string(c.line) + "\nRay 1 2 3 0 0 1 0.5\n");
    ASSERT_EQ(open(source_ray_reader(), path), ray_data_done);
    ray_record r{};
    recorded_output.clear();
    EXPECT_EQ(read_source_ray(source_ray_reader(), r), ray_data_short_record);
    EXPECT_TRUE(reported("message", c.message)) << recorded_output;
    EXPECT_EQ(num_wavelengths, wavelengths);
    r = ray_record{};
    EXPECT_EQ(read_source_ray(source_ray_reader(), r), c.next);
    EXPECT_EQ(r[6], c.next == ray_data_done ? 0.5 : 0.0);
    close_ray_data(source_ray_reader());
  }
  const std::string path = source_file("plain.txt", "Version:1.0", "1 2 3 0 0 nan 1\n4 5 6 0 0 1 1\n");
  ASSERT_EQ(open(plain_ray_reader(), path), ray_data_done);
  ray_record r{};
  EXPECT_EQ(read_plain_ray(plain_ray_reader(), r), ray_data_short_record);
  EXPECT_EQ(read_plain_ray(plain_ray_reader(), r), ray_data_done);
  EXPECT_EQ(r[0], 4);
}

TEST_F(ray_data, RecordsOfSevenNumbers) {
  const std::string long_line = "1 2 3 4 5 6 7" + std::string(300, ' ') + "8\n";
  const std::string path = source_file("v1.txt", "Version:1.0",
                                       "1,2,3,4,5,6\n"
                                       "1 2 3 4 5 6 7 8 9\n"
                                       "\t-1.5,\t2e1 +3 0 0 1 0.25\n" +
                                           long_line + "9 9 9 9 9 9 9\n");
  ASSERT_EQ(open(plain_ray_reader(), path), ray_data_done);
  ray_record r{};
  EXPECT_EQ(read_plain_ray(plain_ray_reader(), r), ray_data_short_record);
  ASSERT_EQ(read_plain_ray(plain_ray_reader(), r), ray_data_done);
  EXPECT_EQ(r, (ray_record{1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(read_plain_ray(plain_ray_reader(), r), ray_data_done);
  EXPECT_EQ(r, (ray_record{-1.5, 20, 3, 0, 0, 1, 0.25}));
  // A line longer than the tool's own lines is still one record, never two.
  ASSERT_EQ(read_plain_ray(plain_ray_reader(), r), ray_data_done);
  EXPECT_EQ(r, (ray_record{1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(read_plain_ray(plain_ray_reader(), r), ray_data_done);
  EXPECT_EQ(r[0], 9);
  EXPECT_EQ(read_plain_ray(plain_ray_reader(), r), ray_data_ended);
}

TEST_F(ray_data, VersionTwoFollowsWavelengths) {
  num_wavelengths = 2;
  wavelength_table[0] = {0.6328, 1.0};
  wavelength_table[1] = {0.5876, 1.0};
  const std::string path = source_file("v2.txt", "Version:1.2",
                                       "Wavelength 0.5876\n"
                                       "note line\n"
                                       "Ray 1 0 0 0 0 1 1\n"
                                       "Wavelength 0.6328\n"
                                       "Ray 2 0 0 0 0 1 1\n"
                                       "Wavelength 0.4861\n"
                                       "Ray 3 0 0 0 0 1 1\n");
  ASSERT_EQ(open(source_ray_reader(), path), ray_data_done);
  ray_record r{};
  ASSERT_EQ(read_source_ray(source_ray_reader(), r), ray_data_done);
  EXPECT_EQ(current_wavelength, 1);
  ASSERT_EQ(read_source_ray(source_ray_reader(), r), ray_data_done);
  EXPECT_EQ(current_wavelength, 0);
  EXPECT_EQ(r[0], 2);
  ASSERT_EQ(read_source_ray(source_ray_reader(), r), ray_data_done);
  ASSERT_EQ(num_wavelengths, 3);
  EXPECT_EQ(current_wavelength, 2);
  EXPECT_DOUBLE_EQ(wavelength_table[2].wavelength, 0.4861);
  EXPECT_EQ(read_source_ray(source_ray_reader(), r), ray_data_ended);
  close_ray_data(source_ray_reader());
  EXPECT_EQ(num_wavelengths, 2);
  EXPECT_DOUBLE_EQ(wavelength_table[1].wavelength, 0.5876);
  EXPECT_EQ(current_wavelength, 0);
  EXPECT_FALSE(ccl_flag_test(flag_ray_data_open));
}

TEST_F(ray_data, FullWavelengthTableRefusesTheNextRay) {
  num_wavelengths = 1;
  wavelength_table[0] = {0.6328, 1.0};
  const int capacity = pref_int(pref_max_wavelengths);
  while (num_wavelengths < capacity) wavelength_table[num_wavelengths++] = {0.4 + 0.01 * num_wavelengths, 1.0};
  const std::string path = source_file("full.txt", "Version:1.2",
                                       "Wavelength 0.9\nRay 1 0 0 0 0 1 1\nWavelength 0.6328\nRay 2 0 0 0 0 1 1\n");
  ASSERT_EQ(open(source_ray_reader(), path), ray_data_done);
  ray_record r{};
  EXPECT_EQ(read_source_ray(source_ray_reader(), r), ray_data_short_record);
  EXPECT_EQ(num_wavelengths, capacity);
  ASSERT_EQ(read_source_ray(source_ray_reader(), r), ray_data_done);
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(current_wavelength, 0);
}

TEST_F(ray_data, PlacementRotatesAndOffsets) {
  const std::string path = source_file("placed.txt", "Version:1.0", "3 4 5 0.6 0 0.8 7\n3 4 5 0.6 0 0.8 7\n");
  struct case_t {
    double a, b, c;
    ray_record expected;
  } cases[] = {
      // No rotation: the offsets only, and z taken from the source plane (0).
      {0, 0, 0, {4, 6, 0, 0.6, 0, 0.8, 7}},
      // 90 degrees about z: x' = y, y' = -x in the source's own frame.
      {0, 0, 90, {5, -1, 0, 0, -0.6, 0.8, 7}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(open(source_ray_reader(), path), ray_data_done);
    set_ray_placement(source_ray_reader(), c.a, c.b, c.c, 1, 2);
    ray_record r{};
    ASSERT_EQ(read_source_ray(source_ray_reader(), r), ray_data_done);
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(r[i], c.expected[i], 1e-12) << c.c << " " << i;
    close_ray_data(source_ray_reader());
  }
  // Any rotation keeps a direction a unit vector.
  ASSERT_EQ(open(source_ray_reader(), path), ray_data_done);
  set_ray_placement(source_ray_reader(), 17, -33, 71, 0, 0);
  ray_record r{};
  ASSERT_EQ(read_source_ray(source_ray_reader(), r), ray_data_done);
  EXPECT_NEAR(std::hypot(r[3], r[4], r[5]), 1.0, 1e-14);
}

TEST_F(ray_data, InchLensDividesPositionsAfterPlacement) {
  type({"LEN NEW", "UNI 25.4", "END"});
  const std::string path = source_file("inch.txt", "Version:1.0", "3 4 5 0 0 1 7\n");
  ASSERT_EQ(open(source_ray_reader(), path), ray_data_done);
  set_ray_placement(source_ray_reader(), 0, 0, 0, 1, 2);
  ray_record r{};
  ASSERT_EQ(read_source_ray(source_ray_reader(), r), ray_data_done);
  EXPECT_NEAR(r[0], 4 / 25.4, 1e-15);
  EXPECT_NEAR(r[1], 6 / 25.4, 1e-15);
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(r[5], 1);
  EXPECT_EQ(r[6], 7);
}

}  // namespace
