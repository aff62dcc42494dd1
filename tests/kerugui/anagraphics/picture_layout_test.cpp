// Every analysis window, one-page report, lens drawing and element drawing of a Cooke
// triplet and of a mirror, and the drawings of a cemented doublet, drawn at the size a
// graphics window opens at, at larger sizes of several shapes and on an A4 page, read back
// as a reader sees it: texts inside the window and their frame cells, none overprinting
// another, none too small to read or drawn out of the stroke font's proportions, the lens
// title whole, every marker symbol in one colour. Each picture is written to a PNG under the
// build folder for a look.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Platform/DeviceContext.h"
#include "anagraphics/anagraphics.h"
#include "anagraphics/beam_plot.h"
#include "analysis/analysis_builtins.h"
#include "analysis/spot_store.h"
#include "ccl/ccl_flags.h"
#include "ccl/messages.h"
#include "drawing/drawing.h"
#include "graphics/gfx_state.h"
#include "graphics/gfx_window.h"
#include "graphics/graphics_builtins.h"
#include "graphics/list_items.h"
#include "graphics/stroke_font.h"
#include "graphics/surface_plot.h"
#include "lens/lens_constants.h"
#include "base/report_sink.h"
#include "lens/preferences.h"
#include "lens_entry_fixture.h"
#include "picture_layout.h"
#include "paraxial/gaussian_beam.h"
#include "raytrace/ray_trace.h"
#include "textout/textout.h"
#include "../graphics/drawn_lens_fixture.h"

namespace {

struct page_size {
  const char* name;
  int width, height;
};
// The client a graphics window opens at, 400 x 250; larger ones of the page's shape and of
// others; and an A4 page in landscape at 96 pixels to the inch.
const page_size page_sizes[] = {
    {"opening", 400, 250}, {"large", 1000, 625}, {"small", 800, 625}, {"wide", 800, 500}, {"a4", 1123, 794}};

struct picture_case {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> must_read = {};  // parts of texts a reader needs to find
  bool portrait = false;                    // a page drawing: its A4 page stands upright
  bool titled = true;                       // the lens title stands whole in the picture (the
                                            // maps of code 823 and element drawings have none)
  bool page = false;                        // a page layout: a report or an element drawing
  bool components = false;                  // its markers name components (T, S), its colours the
                                            // wavelengths: one marker may take several colours
};

class picture_layout_test : public drawn_lens_test {
 protected:
  void SetUp() override {
    drawn_lens_test::SetUp();
    create_graphics_palette(KERU_SOURCE_DIR "/public/ccl/palette.txt", false);
    register_graphics_builtins();
    register_drawing_builtins();
    register_analysis_builtins();
    register_anagraphics_builtins();
    // The drawings take their texts through the report sink.
    report_sink texts = current_report_sink();
    texts.message_text = [](int n) { return msg_lookup(n, nullptr); };
    texts.number_text = [](double x, int style, int kind) { return std::string(format_number(x, style, kind)); };
    set_report_sink(texts);
    if (spot_counts == nullptr) {
      ASSERT_EQ(alloc_spot_store(), 0);
    }
    reset_ray_trace();
    for (int flag : {7, 45, 89}) ccl_flag_clear(flag);
    set_pref_real(pref_graphics_scale, 0);
    set_pref_bool(pref_graphics_labels, 1);
    set_pref_bool(pref_graphics_axes, 1);
    set_pref_bool(pref_graphics_autoclear, 1);
  }

  static void triplet() {
    type({"LEN NEW \"Cooke triplet f100 F/4.5\"",
          "WV 0.4861 0.5876 0.6563",
          "EBR 5",
          "ANG 10",
          "NXT",
          "RD 21.48",
          "TH 2",
          "GLA SK60 1.627602 1.6204 1.617313",
          "NXT",
          "RD -124.1",
          "TH 5.26",
          "NXT",
          "RD -19.1",
          "TH 1.25",
          "GLA F36 1.631923 1.62 1.61489",
          "AST",
          "NXT",
          "RD 22",
          "TH 4.69",
          "NXT",
          "RD 328.9",
          "TH 2.25",
          "GLA SK60 1.627602 1.6204 1.617313",
          "NXT",
          "RD -16.7",
          "TH 43",
          "PY 0",
          "END 7"});
  }
  // A concave paraboloid at F/4 with a small field: one reflecting surface.
  static void mirror() {
    type({"LEN NEW \"Paraboloid F/4\"", "EBR 12.5", "ANG 0.5", "WV 0.58756", "NXT", "RD -200", "CC -1", "RFL",
          "TH -100", "PY 0", "END 2"});
  }

  // A cemented achromat: its first element's back is cemented to the second.
  static void doublet() {
    type({"LEN NEW \"Achromat f100\"", "WV 0.4861 0.5876 0.6563", "EBR 10", "ANG 2", "NXT", "RD 61.07", "TH 6",
          "GLA N-BK7 1.522376 1.5168 1.514322", "NXT", "RD -44.17", "TH 2.5", "GLA N-F2 1.632081 1.62004 1.615032",
          "NXT", "RD -129.2", "TH 95", "PY 0", "END 4"});
  }

  // Draws the case's lines into window 1 of the page's size; the picture's layout faults.
  std::vector<std::string> draw(const picture_case& c, const page_size& page) {
    const bool upright = c.portrait && std::string(page.name) == "a4";
    window_.attach(upright ? page.height : page.width, upright ? page.width : page.height);
    const text_line_recorder recorder;
    for (const std::string& line : c.lines) EXPECT_EQ(run(line), 0) << c.name << ": " << line << "\n" << printed();
    save_picture(std::string(c.name) + "-" + page.name);
    const picture_layout picture = measure_picture(recorder.lines());
    std::vector<std::string> faults = layout_faults(picture);
    if (c.components) std::erase_if(faults, [](const std::string& f) { return f.rfind("marker ", 0) == 0; });
    // At the size a window opens at, every label of a plot can be read; a one-page report or
    // an element drawing is a page, read printed or in a larger window.
    if (std::string(page.name) == "opening" && !c.page)
      for (const measured_text& t : picture.texts)
        if (t.capital < 5)
          faults.push_back("\"" + t.text + "\" has capitals of " + std::to_string(t.capital).substr(0, 3) + " pixels");
    std::vector<std::string> wanted = c.must_read;
    if (c.titled) wanted.push_back(lens_title);
    for (const std::string& part : wanted) {
      const bool found = std::any_of(picture.texts.begin(), picture.texts.end(),
                                     [&](const measured_text& t) { return t.text.find(part) != std::string::npos; });
      if (!found) faults.push_back("no text reads \"" + part + "\"");
    }
    return faults;
  }

  void save_picture(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(KERU_BIN_DIR) / ".." / "pictures";
    std::filesystem::create_directories(folder);
    window_.bitmap->image().save(QString::fromStdString((folder / (name + ".png")).string()));
  }
};

const std::vector<picture_case> triplet_cases = {
    {"ray-fans", {"plr"}},
    {"ray-fans-wavelengths", {"plr 1"}, {"WV1-3"}},
    {"spot-wavelengths", {"pls 0 1"}, {"WV1-3"}},
    {"field-curves-wavelengths", {"plf 1"}, {"WV "}, false, true, false, true},
    {"distortion-wavelengths", {"plot_distortion 1"}, {"WV1-3"}},
    {"longitudinal-wavelengths", {"plot_longitudinal_aberration 1"}, {"WV1-3"}},
    {"opd-fans", {"plo"}},
    {"field-curves", {"plf"}},
    {"distortion", {"plot_distortion"}, {"%"}},
    {"lateral-colour", {"plot_lateral_colour"}},
    {"longitudinal", {"plot_longitudinal_aberration"}},
    {"spot-display", {"pls"}},
    {"spread-perspective", {"plot_spread_perspective"}},
    {"spread-profiles", {"plot_spread_profiles"}},
    {"psf-perspective", {"plot_psf_perspective 1 0 2 64 32 1 0 31"}},
    {"wavefront-map", {"plot_wavefront 0"}},
    {"wavefront-oblique", {"plot_wavefront 1 2 1 0 0 0 7"}},
    {"pupil-map",
     {"plot_pupil_map 0, 0, 1, 0, 32, 0, 0, 0, 0, &result_double, &result_double_2, &result_double_2, "
      "&result_double_2, &result_double_2, &result_double_2"}},
    {"spread-map",
     {"plot_spread_map 0, 0, 0, 1, &result_double, 25, 0, 0, &result_double_2, &result_double_2, "
      "&result_double_2, &result_double_2, &result_double_2, &result_double_2"},
     {},
     false,
     false},
    {"psf-display",
     {"plot_psf_display 0, 0, 0, 1, 64, 0, 0, &result_double_2, 0, &result_double_2, &result_double, "
      "&result_double_2, &result_double_2, &result_double_2, &result_double_2"},
     {},
     false,
     false},
    {"psf-display-perspective",
     {"plot_psf_display 2, 0, 0, 1, 64, 0, 0, &result_double_2, 0, &result_double_2, &result_double, "
      "&result_double_2, &result_double_2, &result_double_2, &result_double_2"}},
    {"spread-map-perspective",
     {"plot_spread_map 2, 0, 0, 1, &result_double, 25, 0, 0, &result_double_2, &result_double_2, "
      "&result_double_2, &result_double_2, &result_double_2, &result_double_2"},
     {},
     false,
     false},
    {"radial-energy", {"plot_rad_energy_dist geo smo 0.0 20 0 5"}},
    {"ensquared-energy", {"plot_ensquared_energy 0 0.0 10 0"}, {"FULL WIDTH"}},
    {"mtf", {"plm tfr mon 2 0.0 0 0 21 Yes"}},
    {"mtf-through-focus", {"plm tfo chr 0 0 3 7 No"}},
    {"diffraction-encircled", {"plot_diffraction_encircled 0 2 64 32 32 0"}},
    {"diffraction-ensquared", {"plot_diffraction_ensquared 1 0 64 0 0 0"}, {"FULL WIDTH"}},
    {"geometric-lsf", {"plot_geometric_lsf 2 0 0 0.0 201"}},
    {"diffraction-lsf", {"plot_diffraction_lsf 0 0 2 0 64 32 31"}},
    {"report-ray-trace", {"report_ray_trace 0"}, {}, false, true, true},
    {"report-opd", {"report_ray_trace 1"}, {}, false, true, true},
    {"report-spot", {"report_spot_diagram 0"}, {}, false, true, true},
    {"report-mtf", {"report_mtf frq 0.0 0.0 21"}, {}, false, true, true},
    {"report-mtf-focus", {"report_mtf tfo 30 0 11"}, {}, false, true, true},
    {"report-psf", {"report_psf 64 0 0 1 0 0 0"}, {}, false, true, true},
    {"report-wavefront", {"report_wavefront 2 0 0"}, {}, false, true, true},
    {"lens-drawing", {"draw 0, 0, 0, 0, 0, 1", "draw_rays 0"}},
    {"element-drawing", {"element_drawing_draw 1"}, {"Protective chamfer"}, true, false, true},
};

const std::vector<picture_case> mirror_cases = {
    {"mirror-ray-fans", {"plr"}},
    {"mirror-spot-display", {"pls"}},
    {"mirror-mtf", {"plm tfr mon 1 0.0 0 0 21 Yes"}},
    {"mirror-report-spot", {"report_spot_diagram 0"}, {}, false, true, true},
    {"mirror-lens-drawing", {"draw 0, 0, 0, 0, 0, 1"}},
    {"mirror-element-drawing", {"element_drawing_draw 1"}, {"Reflective"}, true, false, true},
};

TEST_F(picture_layout_test, triplet_pictures_read_cleanly_at_every_size) {
  triplet();
  for (const picture_case& c : triplet_cases)
    for (const page_size& page : page_sizes) {
      for (const std::string& fault : draw(c, page)) ADD_FAILURE() << c.name << " at " << page.name << ": " << fault;
    }
}

const std::vector<picture_case> doublet_cases = {
    {"doublet-lens-drawing", {"draw 0, 0, 0, 0, 0, 1", "draw_rays 0"}},
    {"doublet-element-drawing", {"element_drawing_draw 1"}, {"To be cemented"}, true, false, true},
    {"doublet-back-element-drawing", {"element_drawing_draw 2"}, {"To be cemented"}, true, false, true},
};

TEST_F(picture_layout_test, doublet_pictures_read_cleanly_at_every_size) {
  doublet();
  for (const picture_case& c : doublet_cases)
    for (const page_size& page : page_sizes) {
      for (const std::string& fault : draw(c, page)) ADD_FAILURE() << c.name << " at " << page.name << ": " << fault;
    }
}

TEST_F(picture_layout_test, mirror_pictures_read_cleanly_at_every_size) {
  mirror();
  for (const picture_case& c : mirror_cases)
    for (const page_size& page : page_sizes) {
      for (const std::string& fault : draw(c, page)) ADD_FAILURE() << c.name << " at " << page.name << ": " << fault;
    }
}

// The spot report's rows of through-focus spots beside their labels ("FULL FIELD", "0.7
// FIELD", "ON-AXIS" right of the divider): no dot of a spot, in the colours of the
// wavelengths, falls inside a label's box, on the page's frame or into the next row. Lenses
// whose spots have long tails, a wide focus range, and every window size.
TEST_F(picture_layout_test, through_focus_spots_keep_clear_of_their_row_labels) {
  struct report_case {
    const char* name;
    void (*lens)();
    const char* line;
  };
  const report_case cases[] = {
      {"triplet", triplet, "report_spot_diagram 0"},
      {"triplet-wide-range", triplet, "report_spot_diagram 0 0 0 0.2"},
      {"doublet", doublet, "report_spot_diagram 0"},
      {"doublet-wide-range", doublet, "report_spot_diagram 0 0 0 0.5"},
  };
  for (const report_case& c : cases) {
    c.lens();
    for (const page_size& page : page_sizes) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << page.name);
      window_.attach(page.width, page.height);
      const text_line_recorder recorder;
      ASSERT_EQ(run(c.line), 0) << printed();
      save_picture(std::string("focus-rows-") + c.name + "-" + page.name);
      const picture_layout picture = measure_picture(recorder.lines());
      const double px = page.width / (picture.window.x1 + 1), py = page.height / (picture.window.y1 + 1);
      int labels = 0;
      std::vector<int> label_rows;
      for (const measured_text& t : picture.texts) {
        const bool row_label = t.text == "FULL FIELD" || t.text == "0.7 FIELD" || t.text == "ON-AXIS";
        if (!row_label || t.box.x0 < 0.41 * picture.window.x1) continue;
        ++labels;
        const platform::Colour ink = gfx_colour_table[static_cast<size_t>(t.colour)];
        int dots = 0;
        for (int y = static_cast<int>(t.box.y0 * py); y <= static_cast<int>(t.box.y1 * py); ++y)
          for (int x = static_cast<int>(t.box.x0 * px); x <= static_cast<int>(t.box.x1 * px); ++x) {
            const platform::Colour colour = window_.dc->pixel({x, y});
            if (colour != ink && colour != gfx_background_colour()) ++dots;
          }
        EXPECT_EQ(dots, 0) << "spot dots inside the label \"" << t.text << "\"";
        label_rows.push_back(static_cast<int>((t.box.y0 + t.box.y1) / 2 * py));
      }
      EXPECT_EQ(labels, 3);
      // Across the five columns: a pixel row with a dot of a spot on it.
      const auto dotted = [&](int y) {
        for (int x = static_cast<int>(0.55 * page.width); x < page.width - 2; ++x) {
          const platform::Colour colour = window_.dc->pixel({x, y});
          if (colour != gfx_colour_table[1] && colour != gfx_background_colour()) return true;
        }
        return false;
      };
      // The top row keeps off the page's frame: the rows of pixels just below it are clear.
      for (int y = 1; y <= std::max(2, page.height / 100); ++y)
        EXPECT_FALSE(dotted(y)) << "a spot on the frame, y " << y;
      // Between two rows, two clear rows of pixels at least: the spots of one row do not run
      // into the next.
      std::sort(label_rows.begin(), label_rows.end());
      for (std::size_t k = 1; k < label_rows.size(); ++k) {
        int clear = 0, longest = 0;
        for (int y = label_rows[k - 1]; y <= label_rows[k]; ++y) {
          clear = dotted(y) ? 0 : clear + 1;
          longest = std::max(longest, clear);
        }
        EXPECT_GE(longest, 2) << "the spots of through-focus rows " << k << " and " << k + 1 << " meet";
      }
    }
  }
}

// A text and the text that belongs to it (a dimension's tolerance after its number, a
// readout under its heading) keep apart: between their strokes' boxes lies a gap of at
// least a fifth of the thinner text's height, so that they do not touch on the screen, at
// the size a window opens at and in a square one. Each text of the first kind is paired
// with the nearest text of the second.
TEST_F(picture_layout_test, texts_and_their_companions_keep_apart) {
  struct companion_case {
    const char* name;
    void (*draw)();
    const char* text;       // the first text (a regular expression over the whole line)
    const char* companion;  // the text that belongs to it
  };
  const auto element = [] { ASSERT_EQ(run("element_drawing_draw 1"), 0) << printed(); };
  // The beam sheet's default input beam, drawn as its plot item does, slider and readout.
  const auto beam = [] {
    restore_beam_defaults();
    ASSERT_EQ(complete_input_beam(), 0);
    ASSERT_EQ(beam_transfer(false, beam_record(), beam_second()), 0);
    ASSERT_EQ(draw_beam_plot(true), 0);
    gfx_select_window(32, 0, 0, 0, 0);
  };
  const companion_case cases[] = {
      {"element-diameter", element, "@p [0-9.]+", "@t[0-9.]+"},
      {"element-thickness", element, "[0-9]+\\.[0-9]+", "@t[0-9.]+"},
      {"beam-readout", beam, "Beam at slider position", " *[0-9.]+"},
  };
  triplet();
  for (const companion_case& c : cases)
    for (const page_size& page : {page_size{"opening", 400, 250}, page_size{"square", 500, 500}}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << page.name);
      window_.attach(page.width, page.height, std::string(c.name).rfind("beam", 0) == 0 ? 32 : 1);
      const text_line_recorder recorder;
      c.draw();
      save_picture(std::string("companions-") + c.name + "-" + page.name);
      const picture_layout picture = measure_picture(recorder.lines());
      const std::regex first(c.text), second(c.companion);
      int pairs = 0;
      for (const measured_text& a : picture.texts) {
        if (!std::regex_match(a.text, first)) continue;
        const measured_text* nearest = nullptr;
        double best = 1e30;
        for (const measured_text& b : picture.texts) {
          if (&b == &a || !std::regex_match(b.text, second)) continue;
          const double d = std::hypot((b.box.x0 + b.box.x1 - a.box.x0 - a.box.x1) / 2,
                                      (b.box.y0 + b.box.y1 - a.box.y0 - a.box.y1) / 2);
          if (d < best) best = d, nearest = &b;
        }
        if (nearest == nullptr) continue;
        ++pairs;
        const device_box &p = a.box, &q = nearest->box;
        const double gap = std::max({q.x0 - p.x1, p.x0 - q.x1, q.y0 - p.y1, p.y0 - q.y1});
        const double thinner = std::min({p.x1 - p.x0, p.y1 - p.y0, q.x1 - q.x0, q.y1 - q.y0});
        EXPECT_GE(gap, 0.2 * thinner) << "\"" << a.text << "\" [" << p.x0 << ".." << p.x1 << " x " << p.y0 << ".."
                                      << p.y1 << "] and \"" << nearest->text << "\" [" << q.x0 << ".." << q.x1 << " x "
                                      << q.y0 << ".." << q.y1 << "]";
      }
      EXPECT_GT(pairs, 0) << "no text reads " << c.text << " beside " << c.companion;
    }
}

// A line spread or a spread profile cannot be negative: where the spline through its samples
// swings below the axis between them, the drawn curve runs along the axis.
TEST_F(picture_layout_test, intensity_curves_stay_above_the_axis) {
  triplet();
  for (const char* line : {"plot_geometric_lsf 0 0 0 0.0 201", "plot_spread_profiles"}) {
    window_.attach(1000, 625);
    ASSERT_EQ(run(line), 0) << printed();
    // The frame's box window y -0.2..1.3 over the whole picture's 12800 device units: the
    // axis y = 0 lies at this device y from the centre (y grows downward).
    const double axis = 1.3 / 1.5 * 12799 - 6399.5;
    int below = 0;
    std::size_t points = 0;
    for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
      if (item.code != gfx_item_polyline || item.payload.size() < 20) continue;  // curves, not ticks
      for (std::size_t k = 1; k < item.payload.size(); k += 2, ++points)
        if (item.payload[k] > axis + 1) ++below;
    }
    EXPECT_GT(points, 40u) << line;
    EXPECT_EQ(below, 0) << line;
  }
}

// The extent of a picture's colour map (its filled cells) and of its box (the largest
// outline of four sides), in device units of the window's list.
struct map_extents {
  struct extent {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    void add(double x, double y) {
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  } map, box;
};

map_extents map_and_box() {
  map_extents m;
  int fill = 0;
  for (const gfx_list_item& item : gfx_list_items(*gfx_cur)) {
    if (item.code == gfx_item_fill_colour) fill = item.value;
    if (item.code != gfx_item_polyline) continue;
    map_extents::extent e;
    for (std::size_t k = 0; k + 1 < item.payload.size(); k += 2) e.add(item.payload[k], item.payload[k + 1]);
    if (fill != 0) {
      m.map.add(e.x0, e.y0), m.map.add(e.x1, e.y1);
    } else if (item.payload.size() == 10 && e.x1 - e.x0 > m.box.x1 - m.box.x0) {
      m.box = e;
    }
  }
  return m;
}

// A colour map fills its box, neither short of it nor past it, whatever the window's shape:
// the point-spread display's square map, and a grid maps report's panel off the axis.
TEST_F(picture_layout_test, colour_maps_fill_their_boxes) {
  struct map_case {
    const char* name;
    const char* line;
  };
  const map_case cases[] = {
      {"psf-display",
       "plot_psf_display 0, 0, 0, 1, 64, 0, 0, &result_double_2, 0, &result_double_2, &result_double, "
       "&result_double_2, &result_double_2, &result_double_2, &result_double_2"},
      {"grid-maps",
       "batch_x[0] = 0; batch_y[0] = 1; work_ints[0] = 0; table_x[0] = 0; table_y[0] = 0; batch_z[0] = 0; "
       "batch_k[0] = 0; report_grid_maps 1, 1, &batch_x, &batch_y, &work_ints, &table_x, &table_y, &batch_z, "
       "&batch_k, 16, &result_double, &result_double_2, &result_double_2, &work_doubles, &work_doubles_2, 0"},
  };
  triplet();
  for (const map_case& c : cases)
    for (const page_size& page : {page_size{"small", 800, 625}, page_size{"square", 500, 500}}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << page.name);
      window_.attach(page.width, page.height);
      ASSERT_EQ(run(c.line), 0) << printed();
      save_picture(std::string("map-box-") + c.name + "-" + page.name);
      const map_extents m = map_and_box();
      ASSERT_LT(m.box.x0, m.box.x1);
      // Device units: 60 is a pixel or less at these sizes. A pupil seen obliquely is
      // narrower one way: its map fills the box the other way.
      EXPECT_GE(m.map.x0, m.box.x0 - 60);
      EXPECT_LE(m.map.x1, m.box.x1 + 60);
      EXPECT_GE(m.map.y0, m.box.y0 - 60);
      EXPECT_LE(m.map.y1, m.box.y1 + 60);
      const bool fills_across = m.map.x0 < m.box.x0 + 60 && m.map.x1 > m.box.x1 - 60;
      const bool fills_down = m.map.y0 < m.box.y0 + 60 && m.map.y1 > m.box.y1 - 60;
      EXPECT_TRUE(fills_across || fills_down);
    }
}

// The surface plot's colour bar shows in every mode, and eleven value labels stand beside
// it; the colour-and-smooth bar is a strip whose quads must face the viewer too.
TEST_F(picture_layout_test, surface_plot_bar_and_its_eleven_labels_show_in_every_mode) {
  std::vector<double> values(64);
  std::vector<const double*> rows(8);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) values[static_cast<std::size_t>(8 * i + j)] = i + j;
    rows[static_cast<std::size_t>(i)] = values.data() + 8 * i;
  }
  // The view x -1.05..1.45, y -1.25..1.25 in a 1000 x 625 window: x is widened by 1.6.
  const auto column = [](double x) { return static_cast<int>((x + 1.68) / 4.0 * 1000); };
  const auto row = [](double y) { return static_cast<int>((1.25 - y) / 2.5 * 625); };
  for (int smooth : {0, 1})
    for (int colour : {0, 1}) {
      window_.attach(1000, 625);
      gfx_gl_list(2, 1, 1, 0, 0, 0, 0, 0, 0);
      ASSERT_EQ(plot_surface_gl(rows.data(), 8, 8, 0, 0, 0, smooth, colour, 1), 0);
      gfx_gl_list(0, 1, 0, -1.05, 1.45, -1.25, 1.25, 0, 0);
      const std::string mode = std::string(smooth ? "smooth" : "flat") + (colour ? "-colour" : "-grey");
      save_picture("surface-plot-" + mode);
      const QImage& image = window_.bitmap->image();
      // The bar's middle column between y -0.95 and 0.95: painted (the grey bar's black end
      // aside, every sample is lighter than the black background).
      int painted = 0, samples = 0;
      for (int y = row(0.95); y <= row(-0.5); ++y, ++samples)
        if (image.pixel(column(1.15), y) != qRgb(0, 0, 0)) ++painted;
      EXPECT_EQ(painted, samples) << mode;
      // Each label: some white pixels in the band above its baseline.
      int labels = 0;
      for (int i = 0; i <= 10; ++i) {
        const double base = -1.04 + 0.2 * i;
        bool ink = false;
        for (int y = row(base + 0.1); y <= row(base) && !ink; ++y)
          for (int x = column(1.21); x <= column(1.7) && !ink; ++x) ink = image.pixel(x, y) == qRgb(255, 255, 255);
        if (ink) ++labels;
      }
      EXPECT_EQ(labels, 11) << mode;
    }
}

}  // namespace
