#include "glass_test_support.h"

#include "lens/dispersion_formulas.h"
#include "lens/glass_catalog.h"
#include "lens/glass_output.h"

#include <clocale>
#include <cmath>
#include <cstring>

namespace {

const std::string bk7_line =
    "N-BK7      1.516800 64.17 2.51 1.4 71.0 0.000 0.00 610     0 ? S 2 6 1.0396121200000000e+00 "
    "2.3179234400000000e-01 1.0104694500000000e+00 6.0006986700000000e-03 2.0017914400000000e-02 "
    "1.0356065300000000e+02 1 6 1.86e-06 1.31e-08 -1.37e-11 4.34e-07 6.27e-10 1.70e-01 1 2 0.400000 0.997000 "
    "0.700000 0.999000 1 2 0.3 2.5\n";

std::string glass_line(const std::string& name, const std::string& groups) {
  char head[128];
  std::snprintf(head, sizeof head, "%-10s 1.500000 60.00 2.50 1.0 70.0 0.000 0.00 0     0 ? S", name.c_str());
  return head + groups + "\n";
}

glass_table_entry read_glass(int catalog, const std::string& name) {
  const int found = search_catalog(glass_catalogs[static_cast<size_t>(catalog)], catalog_key(name).c_str());
  EXPECT_GE(found, 0) << name;
  glass_table_entry record;
  if (found >= 0)
    Cread_glc(glass_catalogs[static_cast<size_t>(catalog)].entries[static_cast<size_t>(found)].line_offset, catalog,
              record);
  return record;
}

}  // namespace

using glass_catalogs_suite = glass_test;

TEST_F(glass_catalogs_suite, every_shipped_glass_reproduces_its_catalog_nd_and_vd) {
  set_public_root(KERU_SOURCE_PUBLIC);
  load_glass_catalogs();
  ASSERT_GE(num_glass_catalogs, 2);
  EXPECT_TRUE(glass_output_log().empty()) << glass_output_log()[0].text;
  int checked = 0;
  for (int c = 0; c < private_catalog_index; ++c) {
    const auto& catalog = glass_catalogs[static_cast<size_t>(c)];
    EXPECT_GT(catalog.count, 0) << glass_catalog_names[static_cast<size_t>(c)];
    for (const auto& e : catalog.entries) {
      glass_table_entry record;
      Cread_glc(e.line_offset, c, record);
      ASSERT_EQ(std::string(record.name), std::string(e.name));
      if (e.nd == 0.0) continue;  // index not given by the maker
      double nd = 0, nf = 0, nc = 0;
      ASSERT_EQ(dispersion_index(record.dispersion_kind, record.dispersion, 0.58756, nd), formula_result::value)
          << e.name;
      dispersion_index(record.dispersion_kind, record.dispersion, 0.48613, nf);
      dispersion_index(record.dispersion_kind, record.dispersion, 0.65627, nc);
      EXPECT_NEAR(nd, e.nd, 1e-5) << glass_catalog_names[static_cast<size_t>(c)] << " " << e.name;
      EXPECT_NEAR((nd - 1.0) / (nf - nc), e.vd, 0.01) << glass_catalog_names[static_cast<size_t>(c)] << " " << e.name;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1500);
  EXPECT_TRUE(glass_output_log().empty()) << glass_output_text();

  // The maker's data sheet: N-BK7 has nd 1.51680, vd 64.17.
  int schott = -1;
  for (int c = 0; c < num_glass_catalogs; ++c)
    if (glass_catalog_names[static_cast<size_t>(c)] == "Schott") schott = c;
  ASSERT_GE(schott, 0);
  const glass_table_entry bk7 = read_glass(schott, "n-bk7");
  EXPECT_EQ(bk7.dispersion_kind, dispersion_sellmeier);
  EXPECT_EQ(bk7.dndt_kind, dndt_schott);
  EXPECT_DOUBLE_EQ(bk7.expansion, 71.0);
  double nd = 0;
  dispersion_index(bk7.dispersion_kind, bk7.dispersion, 0.58756, nd);
  EXPECT_NEAR(nd, 1.51680, 1e-5);
}

TEST_F(glass_catalogs_suite, listing_is_sorted_without_regard_to_case_and_named_for_display) {
  const std::string one = "1.0 1 T\n" + glass_line("X", " 3 3 1.5 0 0 0 0 0 0");
  for (const char* name : {"b.glc", "A.GLC", "old_list.Glc", "Obsolete002.GLC", "notes.txt", "glc"})
    write_file(public_glc() / name, one);
  load_glass_catalogs();
  ASSERT_EQ(num_glass_catalogs, 5);
  EXPECT_EQ(glass_catalog_names, (std::vector<std::string>{"A", "B", "Obsolete002", "Old list", "Private"}));
  EXPECT_EQ(obsolete_catalog_flags, (std::vector<int>{0, 0, 1, 0, 0}));
  EXPECT_EQ(private_catalog_index, 4);
  EXPECT_EQ(glass_catalogs[0].count, 1);
}

TEST_F(glass_catalogs_suite, at_most_ninety_nine_public_catalogs) {
  for (int i = 0; i < 120; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "c%03d.glc", i);
    write_file(public_glc() / name, "1.0 0 T\n");
  }
  load_glass_catalogs();
  EXPECT_EQ(num_glass_catalogs, 100);
  EXPECT_EQ(glass_catalog_names[98], "C098");
  EXPECT_EQ(glass_catalog_names[99], "Private");
}

TEST_F(glass_catalogs_suite, private_catalog_loads_without_public_catalogs) {
  write_file(private_glc() / "private.glc", "22.2     1 Private\n" + glass_line("MINE", " 3 3 1.5 0 0 0 0 0 0"));
  for (bool folder_exists : {true, false}) {
    if (!folder_exists) std::filesystem::remove_all(public_glc());
    load_glass_catalogs();
    ASSERT_EQ(num_glass_catalogs, 1);
    EXPECT_EQ(glass_catalogs[0].count, 1);
    char name[11] = "MINE      ";
    int c = -1;
    EXPECT_GE(find_catalog_glass(name, c), 0);
    EXPECT_EQ(c, 0);
  }
}

TEST_F(glass_catalogs_suite, bounded_reading_of_damaged_catalogs) {
  std::string many = "1.0 5000 T\n";
  for (int i = 0; i < 710; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "G%04d", i);
    many += glass_line(name, " 3 3 1.5 0 0 0 0 0 0");
  }
  write_file(public_glc() / "a_many.glc", many);
  write_file(public_glc() / "b_short.glc", "1.0 3 T\n" + glass_line("ONLY", " 3 3 1.5 0 0 0 0 0 0"));
  write_file(public_glc() / "c_bubbles.glc",
             "1.0 2 T\nBAD        1.5 60 0 0 0 0 0 0 0 AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA S 3 3 1 0 0\n" +
                 glass_line("GOOD", " 3 3 1.5 0 0 0 0 0 0"));
  write_file(public_glc() / "d_unsorted.glc", "1.0 3 T\n" + glass_line("ZETA", " 3 3 1.7 0 0 0 0 0 0") +
                                                  glass_line("ALPHA", " 3 3 1.5 0 0 0 0 0 0") +
                                                  glass_line("MID", " 3 3 1.6 0 0 0 0 0 0"));
  // A long line is read whole.
  write_file(public_glc() / "e_long.glc",
             "1.0 1 T\n" + glass_line("LONG", " 3 3 1.5 0 0 0 0" + std::string(2000, ' ') + "0 0 1 2 0.4 0.8"));
  load_glass_catalogs();
  EXPECT_EQ(glass_catalogs[0].count, 700);
  EXPECT_EQ(glass_catalogs[1].count, 1);
  EXPECT_EQ(glass_catalogs[2].count, 1);
  EXPECT_STREQ(glass_catalogs[2].entries[0].name, "GOOD      ");
  EXPECT_EQ(glass_catalogs[4].count, 1);
  const std::string report = glass_output_text();
  EXPECT_NE(report.find("a_many.glc: header gives 5000 glasses, at most 700"), std::string::npos) << report;
  EXPECT_NE(report.find("b_short.glc: header gives 3 glasses, the file holds 1"), std::string::npos);
  EXPECT_NE(report.find("d_unsorted.glc is not in order"), std::string::npos);

  // The unsorted catalog is searched in order all the same, and each name finds its own line.
  for (const char* name : {"ALPHA", "MID", "ZETA"}) {
    const glass_table_entry g = read_glass(3, name);
    EXPECT_EQ(std::string(g.name), catalog_key(name));
  }
  EXPECT_DOUBLE_EQ(read_glass(3, "ZETA").dispersion[0], 1.7);
  EXPECT_EQ(read_glass(4, "LONG").wavelength_max, 0.8);
}

TEST_F(glass_catalogs_suite, full_record_reader_messages_and_groups) {
  write_file(public_glc() / "t.glc", "1.0 6 T\n" + glass_line("FIVE", " 1 5 2.2 0.01 0.01 0 0 0 0 0 0 0") +
                                         glass_line("KIND4", " 4 3 1 2 3 0 0 0 0") +
                                         glass_line("KIND5", " 5 3 1 2 3 0 0 0 0") +
                                         glass_line("NDNDT", " 3 3 1.5 0 0 0 1 7.5 0 0 1 2 0.4 0.7") + bk7_line +
                                         glass_line(
                                             "TRANS", " 3 3 1.5 0 0 0 0 1 150" + [] {
                                               std::string pairs;
                                               for (int i = 0; i < 150; ++i) pairs += " 1 1";
                                               return pairs;
                                             }() + " 1 2 0.3 0.9"));
  load_glass_catalogs();
  ASSERT_EQ(glass_catalogs[0].count, 6);

  reset_glass_output();
  const glass_table_entry five = read_glass(0, "FIVE");
  EXPECT_EQ(
      glass_output_text(),
      "ERROR: glass catalog T: incorrect number(5) of Laurent dispersion coefficients for glass FIVE       expecting 6.\n");
  EXPECT_EQ(five.dispersion_count, 5);
  EXPECT_EQ(five.dispersion[2], 0.01);
  EXPECT_EQ(five.wavelength_min, 0.0);

  reset_glass_output();
  const glass_table_entry four = read_glass(0, "KIND4");
  EXPECT_EQ(glass_output_text(), "ERROR: glass catalog T: unsupported dispersion type(4) for glass KIND4     .\n");
  EXPECT_EQ(four.dispersion_kind, 4);
  EXPECT_EQ(four.dndt_kind, 0);

  reset_glass_output();
  const glass_table_entry dropped = read_glass(0, "NDNDT");
  EXPECT_EQ(glass_output_text(), "ERROR: glass catalog T: too many coefficients(1) for glass NDNDT      expected 0.\n");
  EXPECT_EQ(dropped.wavelength_min, 0.4);
  EXPECT_EQ(dropped.wavelength_max, 0.7);

  reset_glass_output();
  const glass_table_entry bk7 = read_glass(0, "N-BK7");
  EXPECT_TRUE(glass_output_log().empty()) << glass_output_text();
  EXPECT_EQ(bk7.transmission_count, 2);
  EXPECT_EQ(bk7.transmission_values[1], 0.999);
  EXPECT_EQ(bk7.dndt[5], 0.17);
  EXPECT_EQ(bk7.wavelength_max, 2.5);
  EXPECT_EQ(glass_catalogs[0].entries[3].wv_high, 2.5);  // index scan finds the range too

  const glass_table_entry trans = read_glass(0, "TRANS");
  EXPECT_EQ(trans.transmission_count, 100);
  EXPECT_EQ(trans.wavelength_max, 0.9);

  // A catalog without an open file yields the air entry.
  std::fclose(glass_catalog_files[0]);
  glass_catalog_files[0] = nullptr;
  glass_table_entry air;
  Cread_glc(0, 0, air);
  EXPECT_STREQ(air.name, "AIR       ");
  EXPECT_EQ(air.dispersion_kind, 0);
}

TEST_F(glass_catalogs_suite, private_writer_header_and_transmission_limit) {
  load_glass_catalogs();
  glass_catalog_entry e[3];
  glass_table_entry r[3];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(e[i].name, sizeof e[i].name, "%-10s", ("P" + std::to_string(i)).c_str());
    e[i].nd = 1.5;
    std::strcpy(e[i].bubbles, "?");
    e[i].avail = '?';
    std::memcpy(r[i].name, e[i].name, sizeof r[i].name);
    r[i].dispersion_kind = dispersion_conrady;
    r[i].dispersion_count = 3;
    r[i].dispersion[0] = 1.5;
  }
  r[2].absorption_kind = 1;
  r[2].transmission_count = 150;
  EXPECT_EQ(write_private_catalog(e, r, 3), 0);
  EXPECT_EQ(r[2].transmission_count, 100);
  const std::string text = read_file(private_catalog_path);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "22.2     3 Private\n");
  EXPECT_NE(text.find("P0         1.500000 0.00 0.00 0.0 0.0 0.000 0.00 0     0 ? ? 3 3 1.50000000e+00"),
            std::string::npos)
      << text;

  read_catalog_index();
  EXPECT_EQ(glass_catalogs[static_cast<size_t>(private_catalog_index)].count, 3);
  EXPECT_EQ(read_glass(private_catalog_index, "P2").transmission_count, 100);
}

TEST_F(glass_catalogs_suite, catalogs_read_and_written_alike_under_a_decimal_comma_locale) {
  if (!use_comma_locale()) GTEST_SKIP() << "no decimal-comma locale";
  char probe[8];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");
  set_public_root(KERU_SOURCE_PUBLIC);
  load_glass_catalogs();
  int schott = 0;
  while (glass_catalog_names[static_cast<size_t>(schott)] != "Schott") ++schott;
  const int found = search_catalog(glass_catalogs[static_cast<size_t>(schott)], catalog_key("N-BK7").c_str());
  ASSERT_GE(found, 0);
  EXPECT_DOUBLE_EQ(glass_catalogs[static_cast<size_t>(schott)].entries[static_cast<size_t>(found)].nd, 1.5168);
  EXPECT_DOUBLE_EQ(read_glass(schott, "N-BK7").dispersion[0], 1.03961212);

  glass_catalog_entry e;
  glass_table_entry r;
  std::strcpy(e.name, "COMMA     ");
  std::memcpy(r.name, e.name, sizeof r.name);
  e.nd = 1.25;
  std::strcpy(e.bubbles, "?");
  e.avail = '?';
  r.dispersion_kind = dispersion_conrady;
  r.dispersion[0] = 1.25;
  EXPECT_EQ(write_private_catalog(&e, &r, 1), 0);
  const std::string text = read_file(private_catalog_path);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(text.find(','), std::string::npos) << text;
  EXPECT_NE(text.find("COMMA      1.250000"), std::string::npos) << text;
}

TEST_F(glass_catalogs_suite, legacy_private_catalog_is_converted_once) {
  std::string legacy(5614 + 2 * 48, '\0');
  std::memcpy(legacy.data(), "PRIVATE", 7);
  legacy[12] = 2;
  auto slot = [&](int i, const char* name, int record) {
    std::memcpy(&legacy[static_cast<size_t>(14 + 14 * i)], name, std::strlen(name));
    for (size_t j = std::strlen(name); j < 10; ++j) legacy[static_cast<size_t>(14 + 14 * i) + j] = ' ';
    legacy[static_cast<size_t>(14 + 14 * i + 12)] = static_cast<char>(record);
  };
  auto coefficients = [&](int record, std::vector<double> c) {
    std::memcpy(&legacy[static_cast<size_t>(5614 + 48 * record)], c.data(), 48);
  };
  slot(0, "CON", 1);
  slot(1, "LAU", 0);
  coefficients(1, {1.5, 0.01, 0.0, 0.0, 0.0, 0.0});
  coefficients(0, {2.25, -0.01, 0.01, 1e-4, 0.0, 0.0});
  write_file(private_glc() / "private.glc", legacy);

  load_glass_catalogs();
  EXPECT_TRUE(std::filesystem::exists(private_glc() / "private.old"));
  const std::string text = read_file(private_glc() / "private.glc");
  EXPECT_EQ(text.rfind("22.2     2 Private\n", 0), 0u);
  EXPECT_NE(text.find("CON        1.517020"), std::string::npos) << text;
  EXPECT_NE(text.find(" 1.000 0.00 0     0 ? ? 3 3 "), std::string::npos) << text;
  EXPECT_NE(text.find(" ? ? 1 6 "), std::string::npos) << text;
  const auto& catalog = glass_catalogs[static_cast<size_t>(private_catalog_index)];
  ASSERT_EQ(catalog.count, 2);
  EXPECT_NEAR(catalog.entries[0].vd, (0.5 + 0.01 / 0.58756) / (0.01 / 0.48613 - 0.01 / 0.65627), 0.005);

  // A damaged legacy file is put back and reported.
  reset_glass_subsystem();
  set_public_root((folder_ / "public").string());
  std::filesystem::remove(private_glc() / "private.old");
  write_file(private_glc() / "private.glc", "PRIVATE and nothing more");
  load_glass_catalogs();
  EXPECT_TRUE(glass_output_has(-1415));
  EXPECT_EQ(read_file(private_glc() / "private.glc"), "PRIVATE and nothing more");
}

TEST_F(glass_catalogs_suite, index_and_abbe_number_at_the_lens_wavelengths) {
  write_file(public_glc() / "c.glc", "1.0 2 T\n" + bk7_line + glass_line("OUTSIDE", " 1 6 0.5 0 0 0 0 0 0 0 0 0"));
  load_glass_catalogs();
  set_wavelengths({0.5, 0.45, 0.6});
  ASSERT_EQ(refresh_catalog_nd_vd(), 0);
  double nd = 0, vd = 0;
  catalog_glass_nd_vd(0, 0, &nd, &vd);
  // N-BK7 from its Sellmeier data: n(0.5) = 1.52141, n(0.45) = 1.52532, n(0.6) = 1.51627.
  EXPECT_NEAR(nd, 1.52141, 2e-5);
  EXPECT_NEAR(vd, (1.52141 - 1.0) / (1.52532 - 1.51627), 0.2);
  // A glass whose formula fails gets 0 for both.
  catalog_glass_nd_vd(1, 0, &nd, &vd);
  EXPECT_EQ(nd, 0.0);
  EXPECT_EQ(vd, 0.0);
  EXPECT_EQ(catalog_nd_wavelengths[0], 0.5);
  EXPECT_EQ(catalog_nd_wavelengths[1], 0.45);
  EXPECT_EQ(catalog_nd_wavelengths[2], 0.6);
}
