#include "glass_test_support.h"

#include "lens/dispersion_formulas.h"
#include "lens/glass_catalog.h"
#include "lens/glass_commands.h"
#include "lens/glass_output.h"

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/resource.h>

namespace {

// Built-in 180's arguments: mode, formula kind, dn/dT kind, name, a1-a9, TCE, t1-t6.
glass_cmd_args edit(int mode, int formula, const std::string& name, std::vector<double> a = {}, double tce = 0.0,
                    int dndt = 0, std::vector<double> t = {}) {
  glass_cmd_args args{mode, formula, dndt, name};
  a.resize(9, 0.0);
  t.resize(6, 0.0);
  for (double v : a) args.emplace_back(v);
  args.emplace_back(tce);
  for (double v : t) args.emplace_back(v);
  return args;
}

const glass_catalog& private_catalog() { return glass_catalogs[static_cast<size_t>(private_catalog_index)]; }

std::vector<std::string> private_names() {
  std::vector<std::string> names;
  for (const auto& e : private_catalog().entries) names.emplace_back(e.name);
  return names;
}

}  // namespace

class private_catalog_suite : public glass_test {
 protected:
  void SetUp() override {
    glass_test::SetUp();
    write_file(public_glc() / "maker.glc",
               "1.0 1 MAKER\nSHARED     1.500000 60.00 2.50 1.0 70.0 0.000 0.00 0     0 ? S 3 3 1.5 0 0 0 0 0 0\n");
    load_glass_catalogs();
  }
  glass_table_entry private_record(const std::string& name) {
    const int m = search_catalog(private_catalog(), catalog_key(name).c_str());
    EXPECT_GE(m, 0) << name;
    glass_table_entry r;
    Cread_glc(private_catalog().entries[static_cast<size_t>(m)].line_offset, private_catalog_index, r);
    return r;
  }
};

TEST_F(private_catalog_suite, add_replace_and_delete_round_trip_through_the_file) {
  EXPECT_EQ(private_glass_cmd(edit(0, 0, "n-sk16", {2.5, -0.01, 0.02, 0.0, 0.0, 0.0}, 63.0)), 0);
  EXPECT_TRUE(glass_output_has(-1427));
  EXPECT_EQ(private_names(), std::vector<std::string>{"N-SK16    "});
  EXPECT_EQ(private_record("N-SK16").dispersion_kind, dispersion_laurent);
  EXPECT_DOUBLE_EQ(private_record("N-SK16").expansion, 63.0);

  EXPECT_EQ(
      private_glass_cmd(edit(0, 2, "ZK", {1.0, 0.2, 1.0, 0.006, 0.02, 100.0}, 0, 1, {1e-6, 1e-8, 0, 4e-7, 0, 0.2})), 0);
  EXPECT_EQ(private_glass_cmd(edit(0, 4, "MID", {1.6, 0.01, 0, 0, 0, 0})), 0);
  // Inserted in name order, in memory and in the file.
  EXPECT_EQ(private_names(), (std::vector<std::string>{"MID       ", "N-SK16    ", "ZK        "}));
  const std::string text = read_file(private_catalog_path);
  EXPECT_LT(text.find("MID "), text.find("N-SK16 "));
  EXPECT_LT(text.find("N-SK16 "), text.find("ZK "));
  const glass_table_entry zk = private_record("ZK");
  EXPECT_EQ(zk.dispersion_kind, dispersion_sellmeier);
  EXPECT_EQ(zk.dispersion[5], 100.0);  // Sellmeier coefficients kept to the last bit
  EXPECT_EQ(zk.dndt_kind, dndt_schott);
  EXPECT_EQ(zk.dndt[3], 4e-7);

  // Replacing keeps the count and resets the figures the command does not give.
  EXPECT_EQ(private_glass_cmd(edit(0, 1, "mid", {1.5168, 1.5168, 1.5168})), 0);
  EXPECT_EQ(private_catalog().count, 3);
  const glass_catalog_entry& mid = private_catalog().entries[0];
  EXPECT_DOUBLE_EQ(mid.nd, 1.5168);
  EXPECT_EQ(mid.vd, 0.0);
  EXPECT_EQ(mid.density, 0.0);
  EXPECT_EQ(mid.trans, 1.0);
  EXPECT_STREQ(mid.bubbles, "?");
  EXPECT_EQ(mid.avail, '?');
  EXPECT_EQ(private_record("MID").dispersion[1], 0.0);

  EXPECT_EQ(private_glass_cmd(edit(1, 0, "n-sk16")), 0);
  EXPECT_TRUE(glass_output_has(-1424));
  EXPECT_EQ(private_names(), (std::vector<std::string>{"MID       ", "ZK        "}));

  // A fresh start reads the same catalog back.
  reset_glass_subsystem();
  set_public_root((folder_ / "public").string());
  load_glass_catalogs();
  EXPECT_EQ(private_names(), (std::vector<std::string>{"MID       ", "ZK        "}));
  EXPECT_EQ(private_record("ZK").dispersion[5], 100.0);
}

TEST_F(private_catalog_suite, conrady_through_three_indices) {
  EXPECT_EQ(private_glass_cmd(edit(0, 1, "THREE", {1.62, 1.63, 1.615, 0.58756, 0.48613, 0.65627})), 0);
  const glass_table_entry r = private_record("THREE");
  const double lines[3] = {0.58756, 0.48613, 0.65627}, given[3] = {1.62, 1.63, 1.615};
  for (int i = 0; i < 3; ++i) {
    double n = 0;
    dispersion_index(r.dispersion_kind, r.dispersion, lines[i], n);
    EXPECT_NEAR(n, given[i], 1e-7) << i;
  }
  EXPECT_NEAR(private_catalog().entries[0].vd, 0.62 / 0.015, 1e-2);
}

TEST_F(private_catalog_suite, refusals_change_nothing) {
  ASSERT_EQ(private_glass_cmd(edit(0, 0, "KEEP", {2.25})), 0);
  const std::string before = read_file(private_catalog_path);
  struct row {
    glass_cmd_args args;
    int message;
  };
  set_surface_glasses({"AIR       ", "AIR       ", "KEEP      "});
  const row rows[] = {
      {edit(0, 0, "   "), -1425},
      {edit(1, 0, "NOPE"), -1416},
      {edit(1, 0, "keep"), -1423},  // the image surface counts too
  };
  for (const auto& r : rows) {
    reset_glass_output();
    EXPECT_EQ(private_glass_cmd(r.args), -9998);
    EXPECT_TRUE(glass_output_has(r.message)) << r.message;
    EXPECT_EQ(read_file(private_catalog_path), before);
  }
}

TEST_F(private_catalog_suite, a_full_catalog_refuses_the_701st_glass) {
  std::string text = "22.2   700 Private\n";
  for (int i = 0; i < 700; ++i) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "G%04d      1.500000 0.00 0.00 0.0 0.0 1.000 0.00 0     0 ? ? 3 3 1.5 0 0 0 0 0 0\n", i);
    text += line;
  }
  write_file(private_glc() / "private.glc", text);
  read_catalog_index();
  ASSERT_EQ(private_catalog().count, 700);
  EXPECT_EQ(private_glass_cmd(edit(0, 0, "G9999", {2.25})), -9998);
  EXPECT_TRUE(glass_output_has(-1426));
  EXPECT_EQ(private_catalog().count, 700);
  // Replacing one of the 700 is still allowed.
  EXPECT_EQ(private_glass_cmd(edit(0, 0, "G0001", {2.3})), 0);
  EXPECT_EQ(private_catalog().count, 700);
}

TEST_F(private_catalog_suite, failed_rewrite_keeps_the_old_catalog_loaded_and_readable) {
  ASSERT_EQ(private_glass_cmd(edit(0, 0, "KEEP", {2.25})), 0);
  const std::string before = read_file(private_catalog_path);
  // The new catalog cannot be written whole: the files this process writes may hold only a
  // few bytes, as on a full disk.
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  for (const auto& args : {edit(0, 0, "NEW", {2.3}), edit(1, 0, "KEEP")}) {
    reset_glass_output();
    EXPECT_EQ(private_glass_cmd(args), -9998);
    EXPECT_TRUE(glass_output_has(-1428));
    EXPECT_FALSE(glass_output_has(-1427));
    EXPECT_FALSE(glass_output_has(-1424));
    EXPECT_EQ(read_file(private_catalog_path), before);
    EXPECT_EQ(private_names(), std::vector<std::string>{"KEEP      "});
    EXPECT_EQ(private_record("KEEP").dispersion[0], 2.25);
  }
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_signal);
  // No temporary file is left beside the catalog.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(private_catalog_path).parent_path()))
    EXPECT_EQ(e.path().filename().string().find("keru-save"), std::string::npos) << e.path();
}

TEST_F(private_catalog_suite, window_form_edits_the_same_glass) {
  glass_cmd_args window{0, std::string("wnd"), 2};
  for (double v : {1.0, 0.2, 1.0, 0.006, 0.02, 100.0, 0.0, 0.0, 0.0}) window.emplace_back(v);
  window.emplace_back(55.0);
  window.emplace_back(2);
  window.emplace_back(3.5);
  for (int i = 0; i < 5; ++i) window.emplace_back(0.0);
  EXPECT_EQ(private_glass_cmd_window(window), 0);
  const glass_table_entry r = private_record("WND");
  EXPECT_EQ(r.dispersion_kind, dispersion_sellmeier);
  EXPECT_EQ(r.dispersion[5], 100.0);
  EXPECT_EQ(r.dndt_kind, dndt_plain);
  EXPECT_EQ(r.dndt[0], 3.5);
  EXPECT_EQ(r.expansion, 55.0);
}

TEST_F(private_catalog_suite, listing_and_lookup) {
  for (int i = 0; i < 15; ++i) ASSERT_EQ(private_glass_cmd(edit(0, 0, "P" + std::to_string(10 + i), {2.25})), 0);
  reset_glass_output();
  glass_catalog_cmd({0, private_catalog_index, 1, 1, std::string()});
  // The header ends its own line; fifteen names take three lines of seven.
  const std::string names = glass_output_text();
  EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 4);
  EXPECT_TRUE(glass_output_has(-1422));

  reset_glass_output();
  glass_catalog_cmd({1, private_catalog_index, 3, 5, std::string()});
  const std::string range = glass_output_text();
  EXPECT_EQ(range.substr(0, 15), "\n  3 P12       ");
  EXPECT_EQ(std::count(range.begin(), range.end(), '\n'), 4);
  reset_glass_output();
  glass_catalog_cmd({1, private_catalog_index, 14, 3, std::string()});
  const std::string to_end = glass_output_text();
  EXPECT_EQ(std::count(to_end.begin(), to_end.end(), '\n'), 3);

  // The private catalog is searched before the public ones.
  ASSERT_EQ(private_glass_cmd(edit(0, 0, "shared", {2.4})), 0);
  reset_glass_output();
  EXPECT_EQ(glass_catalog_cmd({2, 0, 0, 0, std::string("shared")}), 0);
  EXPECT_EQ(glass_output_log()[0].text, "PRIVATE\t16");
  EXPECT_EQ(glass_catalog_cmd({2, 0, 0, 0, std::string("absent")}), -9998);
  EXPECT_TRUE(glass_output_has(-1416));

  // Names through the alias list, with the warning when it is switched on.
  set_glass_aliases({{"O_OLD", "SHARED"}});
  set_pref_bool(pref_glass_warning_messages, 1);
  reset_glass_output();
  EXPECT_EQ(glass_catalog_cmd({2, 0, 0, 0, std::string("o_old")}), 0);
  EXPECT_TRUE(glass_output_has(-1430));
}

TEST_F(private_catalog_suite, description_and_notice_texts) {
  write_file(public_glc() / "maker.glc",
             "1.0 1 MAKER\nN-BK7      1.516800 64.17 2.51 1.4 71.0 0.000 0.00 610     0 ? S 2 6 1 0 0 0 0 0 0 0 0 0 1 "
             "2 0.3 2.5\n");
  load_glass_catalogs();
  glass_description(0, 0);
  EXPECT_EQ(
      glass_output_log().back().text,
      "N-BK7; n=1.516800; V=64.17; dens=2.51; hard=610; chem= - ;\n dndT=1.4; TCE=71; bub=?; trans= - ; cost= * ; "
      "avail=S wv=0.30 - 2.50; Ref=0");

  reset_glass_output();
  print_glass_notice(" LONG NAME ", 7);
  print_glass_notice("BK7       ", -1);
  ASSERT_EQ(glass_output_log().size(), 5u);
  EXPECT_EQ(glass_output_log()[0].text, " LONG");
  EXPECT_EQ(glass_output_log()[1].text, " -   7");
  EXPECT_EQ(glass_output_log()[3].text, "BK7");
  EXPECT_EQ(glass_output_log()[4].text, "\n");
}
