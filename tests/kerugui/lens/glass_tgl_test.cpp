#include "glass_test_support.h"

#include "lens/lens_globals.h"
#include "lens/test_glass_list.h"

using test_glass_suite = glass_test;

TEST_F(test_glass_suite, radii_scaled_rounded_and_grown_past_the_count) {
  const auto path = folder_ / "list.tgl";
  write_file(path,
             "// shop list\n"
             "3 radii /* the count is low on purpose\n"
             "   and this comment runs on */ 99\n"
             "no digits here\n"
             "-12.34567\n"
             "/* skipped */ 0.00004\n"
             "25.5 // trailing comment\n"
             "1e6\n"
             "40\n"
             "50\r\n");
  ASSERT_EQ(read_test_glass_file(path.c_str()), 0);
  ASSERT_EQ(test_glass_count, 5);
  EXPECT_EQ(std::vector<double>(test_glass_radii, test_glass_radii + 5),
            (std::vector<double>{-123457, 0, 255000, 400000, 500000}));
}

TEST_F(test_glass_suite, failures) {
  EXPECT_EQ(read_test_glass_file((folder_ / "absent.tgl").c_str()), -477);
  write_file(folder_ / "bad.tgl", "x 3\n");
  EXPECT_EQ(read_test_glass_file((folder_ / "bad.tgl").c_str()), -478);
  write_file(folder_ / "bad2.tgl", "2\n10\nr 5\n");
  EXPECT_EQ(read_test_glass_file((folder_ / "bad2.tgl").c_str()), -478);
}

TEST_F(test_glass_suite, shipped_list_is_found_in_the_public_folder) {
  set_public_root(KERU_SOURCE_PUBLIC);
  ASSERT_EQ(read_test_glass_file("mg.tgl"), 0);
  EXPECT_EQ(test_glass_count, 47);
  EXPECT_EQ(test_glass_radii[0], 50000);
  EXPECT_EQ(test_glass_radii[46], 10000000);
}
