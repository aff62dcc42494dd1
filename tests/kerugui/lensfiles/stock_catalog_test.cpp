// Stock-lens catalogs written by the tests: the index, vendor names and records as read,
// the checks that keep damaged files out, and the list the user chooses from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/program_flags.h"
#include "ccl/ccl_flags.h"
#include "lens_files_fixture.h"
#include "lensfiles/stock_lens_catalog.h"
#include "base/program_folders.h"

namespace {

std::string public_root;

class stock_catalog : public lens_files_test {
 protected:
  void SetUp() override {
    lens_files_test::SetUp();
    unload_lens_catalog();
    public_root = folder_;
    public_directory = public_root;
    std::filesystem::create_directories(folder_ + "/bin/lmo");
  }
  void TearDown() override {
    unload_lens_catalog();
    lens_files_test::TearDown();
  }
  // A catalog of the given index rows whose .dat holds dat_size bytes.
  void write_catalog(const std::string& name, const std::string& dir, std::size_t dat_size, const char* nam = nullptr) {
    write_file("bin/lmo/" + name + ".dir", dir);
    write_file("bin/lmo/" + name + ".dat", std::string(dat_size, 'x'));
    if (nam) write_file("bin/lmo/" + name + ".nam", nam);
  }
  static std::vector<std::string> shown_parts() {
    std::vector<std::string> parts;
    for (const auto i : lens_catalog.shown) parts.emplace_back(lens_catalog.entries[i].part_name);
    return parts;
  }
};

TEST_F(stock_catalog, IndexEntriesAsStored) {
  write_catalog("one", "2\n0,10,1,ab 12-x\t,50.0,12.7,-0.0005\n10,20,2,averyveryverylongpartname,-0.0004,0.0015,2e3\n",
                30);
  ASSERT_EQ(open_lens_catalog("one"), 0);
  EXPECT_TRUE(ccl_flag_test(flag_stock_catalog_loaded));
  ASSERT_EQ(lens_catalog.entries.size(), 2u);
  const auto& a = lens_catalog.entries[0];
  EXPECT_STREQ(a.part_name, "AB12-X");
  EXPECT_EQ(a.focal_length, 50000);
  EXPECT_EQ(a.diameter, 12700);
  EXPECT_EQ(a.third_value, -1);  // half a thousandth rounds away from zero
  const auto& b = lens_catalog.entries[1];
  EXPECT_STREQ(b.part_name, "AVERYVERYVERYLO");
  EXPECT_EQ(b.focal_length, 0);
  EXPECT_EQ(b.diameter, 2);
  EXPECT_EQ(b.third_value, 2000000);
  EXPECT_EQ(b.record_offset, 10);
  EXPECT_EQ(b.record_length, 20);
  // Windows of a freshly loaded catalog: 50 +/- 5000 mm and 20 +/- 200 mm.
  EXPECT_EQ(lens_catalog.central_focal_length, 50000);
  EXPECT_EQ(lens_catalog.focal_length_range, 5000000);
  EXPECT_EQ(lens_catalog.central_diameter, 20000);
  EXPECT_EQ(lens_catalog.diameter_range, 200000);
}

TEST_F(stock_catalog, DamagedFilesUnloadTheCatalog) {
  struct case_t {
    const char* why;
    std::string dir;
    std::size_t dat_size;
    const char* nam;
  } cases[] = {
      {"no lenses", "0\n", 10, nullptr},
      {"count above the rows", "2\n0,10,1,A,1,1,1\n", 10, nullptr},
      {"record past the end of the .dat", "1\n5,10,1,A,1,1,1\n", 14, nullptr},
      {"negative offset", "1\n-1,10,1,A,1,1,1\n", 14, nullptr},
      {"zero length", "1\n0,0,1,A,1,1,1\n", 14, nullptr},
      {"length beyond 16 bits", "1\n0,40000,1,A,1,1,1\n", 50000, nullptr},
      {"offset near the long limit", "1\n9223372036854775807,10,1,A,1,1,1\n", 14, nullptr},
      {"focal length beyond 32 bits", "1\n0,10,1,A,3e6,1,1\n", 14, nullptr},
      {"text for a number", "1\n0,10,1,A,f,1,1\n", 14, nullptr},
      {"vendor code of nothing", "1\n0,10,1,A,1,1,1\n", 14, "1\n \"Nobody\"\n"},
      {"vendor without its name", "1\n0,10,1,A,1,1,1\n", 14, "1\nAB \"Unclosed\n"},
  };
  for (const auto& c : cases) {
    write_catalog("good", "1\n0,4,1,G,1,1,1\n", 4);
    ASSERT_EQ(open_lens_catalog("good"), 0);
    write_catalog("bad", c.dir, c.dat_size, c.nam);
    EXPECT_EQ(open_lens_catalog("bad"), -437) << c.why;
    EXPECT_TRUE(lens_catalog.entries.empty()) << c.why;
    EXPECT_FALSE(ccl_flag_test(flag_stock_catalog_loaded)) << c.why;
    std::filesystem::remove(folder_ + "/bin/lmo/bad.nam");
  }
  EXPECT_EQ(open_lens_catalog("absent"), -436);
}

TEST_F(stock_catalog, VendorCodesLongestFirst) {
  write_catalog("v", "3\n0,1,1,MELA1,1,1,1\n0,1,1,MEXB2,1,1,1\n0,1,1,QQ1,1,1,1\n", 4,
                "2\n me, \"Two\x01Letters\"\n  MEL \"  Three Letters\"\n");
  ASSERT_EQ(open_lens_catalog("v"), 0);
  EXPECT_EQ(lens_catalog.shortest_code, 2);
  EXPECT_EQ(lens_catalog.longest_code, 3);
  // Centred in 38 columns: (38 - length) / 2 blanks in front.
  EXPECT_EQ(vendor_text("MELA1"), std::string(12, ' ') + "Three Letters");
  EXPECT_EQ(vendor_text("MEXB2"), std::string(13, ' ') + "Two Letters");
  EXPECT_EQ(vendor_text("QQ1"), " ");
}

TEST_F(stock_catalog, ListFiltersSortsAndPreselects) {
  write_catalog("l",
                "7\n"
                "0,1,2,D2,40,25,0\n"
                "0,1,1,Z1,60,12,0\n"
                "0,1,1,A1,45,30,0\n"
                "0,1,3,T3,50,20,0\n"
                "0,1,5,T5,50,25,0\n"
                "0,1,4,T4,10,5,0\n"
                "0,1,1,M1,55,12,0\n",
                4);
  ASSERT_EQ(open_lens_catalog("l"), 0);
  struct case_t {
    int type, key;
    std::vector<std::string> parts;
    const char* selected;
  } cases[] = {
      // 45 and 55 lie 5 from the centre 50: the smaller diameter distance (12 vs 30 from 20) wins.
      {1, sort_by_focal_length, {"A1", "M1", "Z1"}, "M1"}, {1, sort_by_diameter, {"M1", "Z1", "A1"}, "M1"},
      {1, sort_by_part, {"Z1", "A1", "M1"}, "M1"},         {2, sort_by_focal_length, {"D2"}, "D2"},
      {3, sort_by_focal_length, {"T4", "T3", "T5"}, "T3"},
  };
  for (const auto& c : cases) {
    lens_catalog.type_selection = c.type;
    lens_catalog.sort_key = c.key;
    rebuild_catalog_list();
    EXPECT_EQ(shown_parts(), c.parts) << c.type << " " << c.key;
    ASSERT_GE(lens_catalog.selected, 0);
    EXPECT_STREQ(lens_catalog.entries[lens_catalog.selected].part_name, c.selected) << c.type << " " << c.key;
  }
  lens_catalog.type_selection = 1;
  lens_catalog.sort_key = sort_by_focal_length;
  rebuild_catalog_list();
  EXPECT_EQ(catalog_list_rows(), (std::vector<std::string>{"   45.000", "   55.000", "   60.000"}));
  // Bounds belong to the window: 60 is kept at 50 +/- 10, nothing at 50 +/- 4 with type 2.
  lens_catalog.focal_length_range = 10000;
  rebuild_catalog_list();
  EXPECT_EQ(shown_parts().size(), 3u);
  lens_catalog.type_selection = 2;
  lens_catalog.focal_length_range = 4000;
  rebuild_catalog_list();
  EXPECT_TRUE(lens_catalog.shown.empty());
  EXPECT_EQ(lens_catalog.selected, -1);
  EXPECT_EQ(find_catalog_part("m1"), 6);
  EXPECT_EQ(find_catalog_part("nothere"), -1);
}

TEST_F(stock_catalog, RecordItemsSplitOutsideQuotesAndAtLineEnds) {
  write_file("bin/lmo/r.dat", "RD 10;TH 2;NOT \"a;b\";NXT;RD 0");
  write_file("bin/lmo/r.dir", "1\n0,29,1,R,1,1,1\n");
  ASSERT_EQ(open_lens_catalog("r"), 0);
  std::string record;
  ASSERT_TRUE(read_catalog_record(0, record));
  EXPECT_EQ(catalog_record_items(record), (std::vector<std::string>{"RD 10", "TH 2", "NOT \"a;b\"", "NXT", "RD 0"}));
  // A record of one row a line, as a lens file holds its rows: a line end ends an item, and
  // a quote left open ends with its row; a tab parts keyword and value as a blank does.
  const std::vector<std::string> items = catalog_record_items("RD\t10\nTH 2\r\nNOT \"a;\nGLA\t N-BK7");
  EXPECT_EQ(items, (std::vector<std::string>{"RD\t10", "TH 2", "NOT \"a;", "GLA\t N-BK7"}));
  EXPECT_EQ(catalog_item_keyword(items[0]), "RD");
  EXPECT_EQ(catalog_item_value(items[0]), "10");
  EXPECT_EQ(catalog_item_value(items[3]), "N-BK7");
  // A record file cut short after loading cannot give the record whole.
  unload_lens_catalog();
  ASSERT_EQ(open_lens_catalog("r"), 0);
  std::filesystem::resize_file(folder_ + "/bin/lmo/r.dat", 5);
  EXPECT_FALSE(read_catalog_record(0, record));
}

}  // namespace
