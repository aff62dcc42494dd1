// The stock-lens dialog and its preview: the profile a record draws in the preview window,
// and what the dialog's buttons, fields and closing do to the list and the lens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/gfx_window.h"
#include "graphics/list_items.h"
#include "lens/lens_globals.h"
#include "lens_files_fixture.h"
#include "lensfiles/stock_lens_catalog.h"
#include "textout/sheets/sheet_levels.h"
#include "textout/textout.h"
#include "base/program_folders.h"

namespace {

std::string dialog_root;

// A plano-convex N-BK7 singlet, R 12.92 mm at 12.7 mm diameter, and a stack of twelve
// surfaces to show that the preview stops at ten.
const std::string singlet = "RD 12.92;TH 3.2;GLA N-BK7;NXT;RD 0";
std::string twelve_surfaces() {
  std::string r = "RD 50;TH 1;GLA N-BK7";
  for (int s = 2; s <= 12; ++s) r += s % 2 ? ";NXT;RD 50;TH 1;GLA N-BK7" : ";NXT;RD -50;TH 1;GLA AIR";
  return r;
}

class catalog_dialog : public lens_files_test {
 protected:
  void SetUp() override {
    lens_files_test::SetUp();
    unload_lens_catalog();
    gfx_reset_subsystem();
    dialog_root = folder_;
    public_directory = dialog_root;
    std::filesystem::create_directories(folder_ + "/bin/lmo");
    const std::string stack = twelve_surfaces();
    write_file("bin/lmo/t.dat", singlet + stack);
    write_file("bin/lmo/t.dir", "3\n0," + std::to_string(singlet.size()) + ",1,TPX13-050,50,12.7,48.5\n" +
                                    std::to_string(singlet.size()) + "," + std::to_string(stack.size()) +
                                    ",3,TSTACK,80,25.4,70\n0," + std::to_string(singlet.size()) +
                                    ",2,TAC13-030,30,12.7,26\n");
    ASSERT_EQ(open_lens_catalog("t"), 0);
    preview_end_hook = preview_window_end;
  }
  void TearDown() override {
    preview_window_end();
    unload_lens_catalog();
    gfx_reset_subsystem();
    lens_files_test::TearDown();
  }
  static std::vector<gfx_list_item> surface_profiles() {
    std::vector<gfx_list_item> profiles;
    for (auto& item : gfx_list_items(gfx_windows[gfx_preview_window]))
      if (item.code == gfx_item_polyline && item.value == 31) profiles.push_back(item);
    return profiles;
  }
  // The extent of a polyline along x (axis 0) or y (axis 1), in the window's units.
  static double span(const gfx_list_item& item, int axis) {
    int lo = item.payload[static_cast<std::size_t>(axis)], hi = lo;
    for (std::size_t k = static_cast<std::size_t>(axis); k < item.payload.size(); k += 2) {
      lo = std::min(lo, item.payload[k]);
      hi = std::max(hi, item.payload[k]);
    }
    return double(hi - lo);
  }
  static int event(int kind, int field, double value = 0, const char* text = nullptr) {
    cell_event_record e;
    e.kind = kind;
    e.field_code = field;
    e.value_type = text ? 3 : 2;
    e.value.d = value;
    static char buffer[160];
    if (text) {
      std::snprintf(buffer, sizeof buffer, "%s", text);
      e.value.p = buffer;
    }
    return catalog_dialog_callback(e);
  }
};

TEST_F(catalog_dialog, PreviewDrawsTheSagOfEachSurface) {
  preview_window_begin("Stock Lenses", nullptr, nullptr);
  lens_catalog.selected = find_catalog_part("TPX13-050");
  show_catalog_lens();
  const auto profiles = surface_profiles();
  ASSERT_EQ(profiles.size(), 2u);
  // The convex face bulges by R - sqrt(R^2 - a^2) over its height 2a; the preview keeps
  // x and y at one scale.
  const double R = 12.92, a = 6.35;
  const double sag = R - std::sqrt(R * R - a * a);
  EXPECT_NEAR(span(profiles[0], 0) / span(profiles[0], 1), sag / (2 * a), 0.01 * sag / (2 * a));
  EXPECT_EQ(span(profiles[1], 0), 0.0);  // the flat back
  EXPECT_EQ(lens_catalog.previewed_surfaces, 2);
}

TEST_F(catalog_dialog, LongRecordPreviewsItsFirstTenSurfaces) {
  preview_window_begin("Stock Lenses", nullptr, nullptr);
  lens_catalog.selected = find_catalog_part("TSTACK");
  show_catalog_lens();
  EXPECT_EQ(surface_profiles().size(), 10u);
  EXPECT_EQ(lens_catalog.previewed_surfaces, 10);
}

// One aspheric doublet, R 20 conic -0.5 in front, spelled as hand-edited records are; the
// preview reads each as the insertion does and draws what it would insert.
struct record_spelling {
  const char* name;
  const char* record;
};
constexpr record_spelling doublet_spellings[] = {
    {"PLAIN", "RD 20;CC -0.5;TH 4;GLA N-BK7;NXT;RD -30;TH 2;GLA N-SF5;NXT;RD -80;ASP ASR;AS1 1e-5;GLA AIR"},
    {"LOWER", "rd 20;cc -0.5;th 4;gla n-bk7;nxt;rd -30;th 2;gla n-sf5;nxt;rd -80;asp asr;as1 1e-5;gla air"},
    {"TABS", "RD\t20;\tCC\t-0.5;TH  4;GLA\tN-BK7;NXT;RD\t-30;TH\t2;GLA\tN-SF5;NXT;RD -80;ASP\tASR;AS1\t1e-5;GLA\tAIR"},
    {"COMMENTS",
     "/* front */ RD /* mm */ 20;CC -0.5 // a conic\nTH 4;GLA N-BK7\nNXT\nRD -30;TH 2;GLA N-SF5 // flint\nNXT\n"
     "RD -80;ASP ASR;AS1 1e-5\nGLA AIR // x"},
    {"ONE-A-LINE", "RD 20\nCC -0.5\nTH 4\nGLA N-BK7\nNXT\nRD -30\nTH 2\nGLA N-SF5\nNXT\nRD -80\nASP ASR\nAS1 1e-5\nGLA AIR\n"},
    // The same surfaces by the rows' other kinds: curvature for radius, held thickness and
    // aperture, the AIR row for an air glass.
    {"KINDS", "CV 0.05;CC -0.5;THF 4;APF 6.35;GLF N-BK7;NXT;RDF -30;TH 2;GLA N-SF5;NXT;RTF -80;ASP ASR;AS1 1e-5;AIR"},
    {"CRLF", "RD 20;CC -0.5\r\nTH 4;GLA N-BK7\r\nNXT\r\nRD -30;TH 2;GLA N-SF5\r\nNXT\r\nRD -80;ASP ASR;AS1 1e-5\r\nGLA AIR\r\n"},
};
// Records the insertion refuses whole, so the preview draws none of them.
constexpr record_spelling refused_records[] = {
    {"BARE-TH", "RD 20;CC -0.5;TH;GLA N-BK7;NXT;RD -30"},
    {"LEN-NEW", "RD 20;CC -0.5;TH 4;GLA N-BK7;NXT;RD -30;END;LEN NEW \"x\""},
    {"BEAM", "EBR 99;RD 20;CC -0.5;TH 4;GLA N-BK7;NXT;RD -30"},
    {"NO-ROW", "RD 20;CC -0.5;TH 4;GLA N-BK7;NXT;RD -30 +"},
};

TEST_F(catalog_dialog, PreviewDrawsEachSpellingOfARecordAsItsInsertionReadsIt) {
  std::string dat, dir;
  int count = 0;
  const auto add = [&](const record_spelling& r) {
    dir += std::to_string(dat.size()) + "," + std::to_string(std::strlen(r.record)) + ",2," + r.name + ",40,12.7,38\n";
    dat += r.record;
    ++count;
  };
  for (const auto& r : doublet_spellings) add(r);
  for (const auto& r : refused_records) add(r);
  unload_lens_catalog();
  write_file("bin/lmo/s.dat", dat);
  write_file("bin/lmo/s.dir", std::to_string(count) + "\n" + dir);
  ASSERT_EQ(open_lens_catalog("s"), 0);
  preview_window_begin("Stock Lenses", nullptr, nullptr);
  const auto preview = [](const char* name) {
    lens_catalog.selected = find_catalog_part(name);
    show_catalog_lens();
    std::vector<std::vector<int>> drawn;
    for (auto& item : gfx_list_items(gfx_windows[gfx_preview_window])) {
      drawn.push_back(item.payload);
      drawn.back().insert(drawn.back().begin(), {item.code, item.value});
    }
    return drawn;
  };

  const auto plain = preview("PLAIN");
  ASSERT_EQ(lens_catalog.previewed_surfaces, 3);
  // The conic face's rim lies where (1 + k) z^2 - 2 R z + a^2 = 0 has its small root:
  // z = 1.021095 mm at a = 6.35 mm for R 20, k -0.5 (solved apart from the program).
  const auto profiles = surface_profiles();
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_NEAR(span(profiles[0], 0) / span(profiles[0], 1), 1.021095 / 12.7, 0.01 * 1.021095 / 12.7);

  for (const auto& r : doublet_spellings) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(preview(r.name), plain);
    EXPECT_EQ(lens_catalog.previewed_surfaces, 3);
  }
  for (const auto& r : refused_records) {
    SCOPED_TRACE(r.name);
    preview("PLAIN");
    EXPECT_TRUE(preview(r.name).empty());
    EXPECT_EQ(lens_catalog.previewed_surfaces, 0);
  }
}

TEST_F(catalog_dialog, PreviewEndsWithTheOutputWindowOfBefore) {
  gfx_select_window(3, 0, 0, 0, 0);
  preview_window_begin("Stock Lenses", nullptr, nullptr);
  EXPECT_EQ(gfx_output_window, gfx_preview_window);
  preview_window_end();
  EXPECT_EQ(gfx_output_window, 3);
  EXPECT_EQ(preview_mode, 0);
}

TEST_F(catalog_dialog, FieldsAndButtonsRebuildTheList) {
  ASSERT_EQ(show_catalog_lens_list(), 0);
  ASSERT_EQ(event(cell_kind_shown, 0), 0);
  EXPECT_STREQ(lens_catalog.entries[static_cast<std::size_t>(lens_catalog.selected)].part_name, "TPX13-050");
  // A part by name moves type, windows and sort key so that the list shows it selected.
  ASSERT_EQ(event(cell_kind_value, 105, 0, "tstack"), 0);
  EXPECT_EQ(lens_catalog.type_selection, 3);
  EXPECT_EQ(lens_catalog.sort_key, 11);
  EXPECT_STREQ(lens_catalog.entries[static_cast<std::size_t>(lens_catalog.selected)].part_name, "TSTACK");
  EXPECT_EQ(event(cell_kind_value, 105, 0, "nothing"), -9998);
  EXPECT_TRUE(reported("formatted", -433));
  // Windows are held to +/-10000 mm, ranges as magnitudes; the field keeps what was typed.
  ASSERT_EQ(event(cell_kind_value, 101, 25000), 0);
  EXPECT_EQ(lens_catalog.central_focal_length, 10000000);
  EXPECT_EQ(lens_catalog.display[0], 25000);
  ASSERT_EQ(event(cell_kind_value, 102, -9990), 0);
  EXPECT_EQ(lens_catalog.focal_length_range, 9990000);
  // Doublets: the one achromat.
  ASSERT_EQ(event(cell_kind_activated, 2), 0);
  ASSERT_EQ(lens_catalog.shown.size(), 1u);
  EXPECT_STREQ(lens_catalog.entries[static_cast<std::size_t>(lens_catalog.selected)].part_name, "TAC13-030");
  // A window that keeps nothing: no selection, and closing inserts nothing.
  ASSERT_EQ(event(cell_kind_value, 103, 500), 0);
  ASSERT_EQ(event(cell_kind_value, 104, 1), 0);
  EXPECT_TRUE(lens_catalog.shown.empty());
  EXPECT_EQ(lens_catalog.selected, -1);
  const int image = image_surface;
  cell_event_record close;
  close.kind = cell_kind_close;
  ASSERT_EQ(catalog_dialog_callback(close), 0);
  // The shell's dispatch closes the browse list after the level's close event.
  end_browse_list();
  EXPECT_EQ(image_surface, image);
  EXPECT_FALSE(lens_catalog.dialog_open);
  EXPECT_EQ(preview_mode, 0);
}

TEST_F(catalog_dialog, CancelledDialogLeavesTheLens) {
  type({"LEN NEW"});
  type({"END 1"});
  current_surface = 1;
  ASSERT_EQ(show_catalog_lens_list(), 0);
  ASSERT_EQ(event(cell_kind_shown, 0), 0);
  ASSERT_GE(lens_catalog.selected, 0);
  cell_event_record close;
  close.kind = cell_kind_close;
  close.sub_code = -1;
  ASSERT_EQ(catalog_dialog_callback(close), 0);
  EXPECT_EQ(image_surface, 1);
  close.sub_code = 0;
  lens_catalog.dialog_open = true;
  lens_catalog.selected = find_catalog_part("TPX13-050");
  ASSERT_EQ(catalog_dialog_callback(close), 0);
  EXPECT_EQ(image_surface, 3);
}

}  // namespace
