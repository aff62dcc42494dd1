// Aspheres, diffractive surfaces, holograms, splines, TN5 lists, special apertures, gradient media, decentres, drawing
// polygons and tolerances: the rows a saved lens holds for them, and a lens typed with them comes back from its file as
// it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_files_fixture.h"
#include "lensfiles/lens_reader.h"
#include "optimize/opt_internal.h"
#include "optimize/optimize.h"
#include "paraxial/paraxial.h"

namespace {

class surface_data_rows : public lens_files_test {
 protected:
  static std::vector<std::string> surface_rows(int s);
};

// The rows of surface s, without its NXT header, up to the next surface or the conditions.
std::vector<std::string> surface_data_rows::surface_rows(int s) {
  const auto all = rows();
  const std::string first = "NXT  // SRF " + std::to_string(s);
  auto begin = std::find(all.begin(), all.end(), first);
  if (begin == all.end()) return {};
  auto end = std::find_if(begin + 1, all.end(),
                          [](const std::string& r) { return r.rfind("NXT", 0) == 0 || r.rfind("WV", 0) == 0; });
  return {begin + 1, end};
}

// Every datum of these kinds of surface data, surface by surface.
std::vector<double> surface_data() {
  std::vector<double> d;
  const int slots = std::max<int>(pref_int(pref_max_wavelengths), wavelength_capacity);
  for (int s = 0; s <= image_surface; ++s) {
    const surface_record& r = surface_array[s];
    d.push_back(r.special_aperture_count);
    for (int e = 0; e < r.special_aperture_count; ++e) {
      const special_aperture& a = r.special_apertures[e];
      d.insert(d.end(), {a.sa_x[0], a.sa_x[1], a.sa_x[2], a.sa_x[3], a.sa_y[0], a.sa_y[1], a.sa_y[2], a.sa_y[3],
                         a.sa_rotation, double(a.sa_source), double(a.sa_kind), double(a.sa_option), double(a.sa_group),
                         double(a.sa_source_index)});
    }
    if (const grin_record* g = r.grin_record) {
      d.insert(d.end(), {double(g->kind), double(g->coefficient_count), g->step, g->axial_scale, g->axial_offset,
                         g->reference_wavelength, double(g->numerator_terms), double(g->denominator_terms)});
      for (int k = 0; k < 8; ++k) {
        const int n = g->kind == 13 ? (k < 3 ? g->numerator_terms : k < 6 ? g->denominator_terms : 0) : slots;
        for (int i = 0; g->coefficients[k] && i < n; ++i) d.push_back(g->coefficients[k][i]);
      }
      for (int i = 0; g->polynomial && i < g->coefficient_count && g->kind >= 11; ++i) d.push_back(g->polynomial[i]);
    } else {
      d.push_back(-1);
    }
    if (const drawing_polygon_record* p = r.drawing_polygon) {
      d.insert(d.end(), {double(p->vertex_count), double(p->face_count)});
      for (int i = 0; i < p->vertex_count; ++i) {
        const polygon_vertex& v = p->vertices[i];
        d.insert(d.end(), {double(v.surface_offset), v.surface_offset < 0 ? 0 : v.x, v.surface_offset < 0 ? 0 : v.y,
                           v.surface_offset < 0 ? 0 : v.z});
      }
      for (int j = 0; j < p->face_count; ++j)
        for (int k = 0; k < 4; ++k) d.push_back(p->faces[j].vertex[0] == 0 ? 0 : p->faces[j].vertex[k]);
    } else {
      d.push_back(-1);
    }
    if (const asphere_record* a = r.asphere_record) {
      d.insert(d.end(),
               {double(a->asphere_kind), double(a->base_kind), double(a->working_count), double(a->nominal_count)});
      d.insert(d.end(), a->nominal, a->nominal + a->nominal_count);
    } else {
      d.push_back(-1);
    }
    if (const diffractive_record* f = r.diffractive_record) {
      d.insert(d.end(), {double(f->doe_kind), double(f->doe_pickup_source), double(f->nominal_count), f->DWV,
                         double(f->doe_option), double(f->use_design_wavelength), double(r.DOR)});
      d.insert(d.end(), f->nominal, f->nominal + f->nominal_count);
    } else {
      d.push_back(-1);
    }
    if (const decentre_tilt_record* t = r.coordinate_record) {
      d.insert(d.end(), {t->DCX, t->DCY, t->DCZ, t->TLA, t->TLB, t->TLC, t->TOX, t->TOY, t->TOZ, double(t->DT),
                         double(t->pickup_kind), double(t->pickup_kind ? t->ref_surface : 0), double(t->BCR)});
    } else {
      d.push_back(-1);
    }
    if (const hologram_record* h = r.hologram_record) {
      d.insert(d.end(), {double(h->HV1), double(h->HV2), double(h->HOR), h->HWV, h->HX1, h->HY1, h->HZ1, h->HX2, h->HY2,
                         h->HZ2});
    } else {
      d.push_back(-1);
    }
    if (const table_data_record* t = r.table_data) {
      d.insert(d.end(), {double(t->table_kind), double(t->point_count)});
      d.insert(d.end(), t->abscissae, t->abscissae + t->point_count);
      d.insert(d.end(), t->slopes, t->slopes + t->point_count);
    } else {
      d.push_back(-1);
    }
    if (r.TN5) {
      d.insert(d.end(), r.TN5, r.TN5 + num_wavelengths);
    } else {
      d.push_back(-1);
    }
    // The set-up gives an aperture of kind 0 its radius afresh; every other kind keeps its own.
    d.insert(d.end(), {double(r.aperture_kind), double(r.ap_check), double(r.aperture_source),
                       r.aperture_kind == 0 ? 0.0 : r.AP});
    d.push_back(r.global_ref_record ? r.global_ref_record->ref_surface : -1);
    d.push_back(r.BEN);
    // A tolerance record without a kind set is the same as none.
    for (int k = 0; k < tolerance_kind_count; ++k) {
      const surface_tolerances* t = r.tolerance_record;
      d.push_back(t ? t->status[k] : 0);
      d.push_back(t ? t->value[k] : 0.0);
    }
  }
  return d;
}

struct rows_case {
  const char* what;
  std::vector<std::string> typed;       // on surface 2 of a four-surface lens
  std::vector<std::string> rows;        // surface 2's rows after its medium, curvature and thickness
  std::vector<std::string> rows3 = {};  // surface 3's, when the typed rows go on to it
};

// The rows by the layouts their commands read: keyword, blanks, numbers in their shortest
// round-trip form.
const rows_case cases[] = {
    {"a new special aperture writes its shape and action only", {"APN 1"}, {"APN  1", "ATP 0 1", "AAC 0 4"}},
    {"an ellipse writes its non-zero extents, a group and the angle",
     {"APN 1", "AY1 0 2.5", "AY2 0 -2.5", "AX2 0 1.25", "AAN 0 30", "AGN 0 2", "AAC 0 2"},
     {"APN  1", "AGN 0 2", "AY1 0 2.5", "AY2 0 -2.5", "AX2 0 1.25", "AAN 0 30.0", "ATP 0 1", "AAC 0 2"}},
    {"a quadrilateral writes its vertices x before y, entries numbered from 0",
     {"APN 2", "ATP 1 4", "AVX1 1 -1", "AVY1 1 -1", "AVX2 1 1", "AVY2 1 -1", "AVX3 1 1", "AVY3 1 1", "AVX4 1 -1",
      "AVY4 1 1", "AAC 1 1"},
     {"APN  2", "ATP 0 1", "AAC 0 4", "AVX1 1 -1.0", "AVY1 1 -1.0", "AVX2 1 1.0", "AVY2 1 -1.0", "AVX3 1 1.0",
      "AVY3 1 1.0", "AVX4 1 -1.0", "AVY4 1 1.0", "ATP 1 4", "AAC 1 1"}},
    {"a picked-up entry writes its source relative to the surface and nothing more",
     {"APN 1", "AY1 0 3", "NXT", "APN 1", "APK 0 -1 0", "AGN 0 1"},
     {"APN  1", "AY1 0 3.0", "ATP 0 1", "AAC 0 4"},
     {"AIR ", "APN  1", "AGN 0 1", "APK 0 -1 0"}},
    {"a per-wavelength gradient writes the slots that hold a value",
     {"GDT WOD", "NR1 WV1 1.6", "NR1 WV3 -0.0021"},
     {"GDT WOD", "DTH  0.1", "NR1 WV1  1.6", "NR1 WV3  -0.0021"}},
    {"a four-row gradient writes its NZ block before its NR block",
     {"GDT ARG", "DTH 0.25", "NR2 WV1 0.5", "NZ1 WV2 2"},
     {"GDT ARG", "DTH  0.25", "NZ1 WV2  2.0", "NR2 WV1  0.5"}},
    {"a user profile writes its number", {"GDT UGR 3", "DTH -0.05"}, {"GDT UGR  3", "DTH  0.05"}},
    {"a rational gradient writes its terms after their counts",
     {"GDT GRM", "GWV 0.5", "GMZ 2", "GNZ3 0.01", "GDS 2 1", "SKA1 1.5", "SKC2 -3", "SLB1 0.75"},
     {"GDT GRM", "DTH  0.1", "GWV  0.5", "GMZ  2.0", "GNZ3  0.01", "GDS 2 1", "SKA1  1.5", "SKC2  -3.0", "SLB1  0.75"}},
    {"a grid gradient numbers its radial terms from 1 and its axial terms from 0",
     {"GDT GRD", "GOZ -1", "GNZ0 1.5", "GRA1 0.1", "GRD4 0.4", "GRB2 0.2"},
     {"GDT GRD", "DTH  0.1", "GOZ  -1.0", "GNZ0  1.5", "GRA1  0.1", "GRB2  0.2", "GRD4  0.4"}},
    {"a polygon writes the vertex and face slots in use, a triangle with three vertices",
     {"BDI 4 3", "VX 1 0 0 0 0", "VX 2 1 0 0 0", "VX 4 0 2.5 -1 1", "PF 2 1 2 4 0", "PF 3 4 2 1 1"},
     {"BDI 4 3", "VX 1 0.0 0.0 0.0 0", "VX 2 1.0 0.0 0.0 0", "VX 4 0.0 2.5 -1.0 1", "PF 2 1 2 4", "PF 3 4 2 1 1"}},
    {"a polygon face of four vertices writes all four",
     {"BDI 4 1", "VX 1 0 0 0 0", "VX 2 1 0 0 0", "VX 3 1 1 0 0", "VX 4 0 1 0 0", "PF 1 1 2 3 4"},
     {"BDI 4 1", "VX 1 0.0 0.0 0.0 0", "VX 2 1.0 0.0 0.0 0", "VX 3 1.0 1.0 0.0 0", "VX 4 0.0 1.0 0.0 0",
      "PF 1 1 2 3 4"}},
    {"a kind named by its word writes the size its count gives and the coefficients that are not zero",
     {"ASP ARA 6", "AS0 0.5", "AS3 0.001", "AS1 123456"},
     {"ASP ARA  6", "AS0  0.5", "AS1  123456.0", "AS3  0.001"}},
    // The kinds with a curvature of their own in x write it first, flat as it is here.
    {"a toric kind without terms", {"ASP TRX 0"}, {"CVX  0.0", "ASP TRX  0"}},
    {"a cone names its first value and counts the rest from order 3",
     {"ASP CNR 6", "CNS 0.5", "ASA3 -0.002"},
     {"ASP CNR  6", "CNS 0.5", "ASA3  -0.002"}},
    {"an asymmetric cone writes CNY before CNX and cycles four names per order",
     {"ASP CNX 3", "CNS 0.1", "CNX 0.2", "CNY 0.3", "ASC3 2", "ASD3 -1"},
     {"ASP CNX  3", "CNS 0.1", "CNY 0.3", "CNX 0.2", "ASC3  2.0", "ASD3  -1.0"}},
    {"a biconic's names run C, D, A, B per order",
     {"ASP BIC 5", "ASB4 -0.5", "ASC5 0.25"},
     {"CVX  0.0", "ASP BIC  5", "ASB4  -0.5", "ASC5  0.25"}},
    {"the standard set in its Zernike form carries its sub-kind in the thousands",
     {"ASP 101 10007", "AS2 0.25"},
     {"CVX  0.0", "ASP 101  10007", "AS2  0.25"}},
    {"the standard set of six writes its named terms",
     {"ASP 101 6", "AD 2e-5", "AG -2e-9"},
     {"CVX  0.0", "ASP 101  6", "AD   2e-05", "AG   -2e-09"}},
    {"a phase surface of five terms writes 2 (n - 1) and its coefficients",
     {"DOE DFR 8", "DOR 1", "DWV 0.55", "DF0 1.25e-3", "DF3 -0.0078125"},
     {"DOE DFR  8", "DOR  1", "DWV  0.55", "DF0  0.00125", "DF3  -0.0078125"}},
    {"x-y phase terms by order: 10 terms are order 3", {"DOE DFX 3", "DF9 0.5"}, {"DOE DFX  3", "DOR  0", "DF9  0.5"}},
    {"a zone plate writes its switches before its radii",
     {"ZOE ZRR 3", "ZR0 1.25e-3", "ZRT On", "ZRW Off"},
     {"ZOE ZRR  3", "DOR  0", "ZRT On", "ZRW Off", "ZR0  0.00125"}},
    {"a picked-up phase surface writes the pickup and its order only",
     {"DOE DRA 4", "DF1 0.01", "NXT", "PK DFC -1", "DOR 2"},
     {"DOE DRA  4", "DOR  0", "DF1  0.01"},
     {"AIR ", "PK  DFC  -1", "DOR  2"}},
    {"a hologram writes its switches and order always, its wavelength and points when not zero",
     {"HOR 2", "HWV 0.6328", "HZ1 -100", "HV2 1", "HX2 5"},
     {"HV1  0", "HV2  1", "HOR  2", "HWV  0.6328", "HZ1  -100.0", "HX2  5.0"}},
    {"a spline writes its last point, then heights and slopes point by point, never SH0",
     {"SPL 3", "SS0 0.5", "SH1 1", "SS1 0.01", "SH2 2", "SH3 3.5", "SS3 -0.09"},
     {"SPL  3", "SS0 0.5", "SH1 1.0", "SS1 0.01", "SH2 2.0", "SH3 3.5", "SS3 -0.09"}},
    {"a TN5 list writes one value per wavelength, each with a blank after it",
     {"TN5 0.9 0.85 0.95"},
     {"TN5 0.9 0.85 0.95 "}},
    // A mirror takes the medium before it, but not the TN5 list, which its surface owns.
    {"a mirror behind a surface with a TN5 list writes no list of its own",
     {"TN5 0.5 0.25 0.75", "NXT", "RFL"},
     {"TN5 0.5 0.25 0.75 "},
     {"RFL "}},
    {"a decentre writes its order and the values that are not zero",
     {"DCY -1e-7", "TLA 0.25"},
     {"DT   1", "DCY  -1e-07", "TLA  0.25"}},
    {"the other order, a global reference back from the surface and the return switch",
     {"DT -1", "GC 1", "TOX 0.5", "BCR"},
     {"DT   -1", "GC   -1", "TOX  0.5", "BCR"}},
    {"a bent axis", {"DCX 2", "BEN"}, {"DT   1", "DCX  2.0", "BEN"}},
    {"a picked-up decentre writes the pickup alone",
     {"TLB 3", "NXT", "DCX 1", "PK TD -1"},
     {"DT   1", "TLB  3.0"},
     {"AIR ", "PK  TD  -1"}},
    {"tolerances: set kinds by status, held ones with HLD, CDY before CDX",
     {"TXYC Off", "SPT 0", "THT HLD 0.05", "RDT 0.02", "CDX 0.2", "CDY 0.1", "DCT 0.01"},
     {"SPT  0.0", "RDT  0.02", "THT HLD  0.05", "DCT  0.01", "CDY  0.1", "CDX  0.2"}},
};

TEST_F(surface_data_rows, RowsOfEachKindReadBackIntoTheSameLens) {
  for (const rows_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {"LEN NEW \"rows\"", "TH 100", "NXT", "RD 40", "TH 4", "GLA N-BK7", "NXT"};
    // Surface 2 takes the typed rows; a pickup case types on to surface 3.
    const bool onto_three = std::find(c.typed.begin(), c.typed.end(), "NXT") != c.typed.end();
    lines.insert(lines.end(), c.typed.begin(), c.typed.end());
    for (int s = onto_three ? 3 : 2; s < 4; ++s) lines.push_back("NXT");
    lines.push_back("END");
    type(lines);
    std::vector<std::string> got = surface_rows(2);
    // Surface 2's own rows come after its medium row.
    ASSERT_FALSE(got.empty());
    got.erase(got.begin());
    EXPECT_EQ(got, c.rows);
    if (onto_three) {
      EXPECT_EQ(surface_rows(3), c.rows3);
    }

    const std::vector<double> typed = surface_data();
    const std::string written = lens_text();
    ASSERT_EQ(run("LEN NEW \"other\""), 0);
    ASSERT_EQ(run("END"), 0);
    printed();
    ASSERT_EQ(read_path(write_file("rows.len", written)), 0) << printed();
    EXPECT_EQ(surface_data(), typed);
    EXPECT_EQ(lens_text(), written);
  }
}

}  // namespace

namespace {

// A size beyond what an aspheric record holds (32767 terms) is refused and the surface keeps
// the record it had: x-y order 300 needs 300 * 303 / 2 + 1 = 45451 terms, a biconic of
// number 20000 needs 2 * 20000 - 4 = 39996, and the standard set stops at sub-kind 12.
TEST_F(surface_data_rows, AsphericSizesBeyondARecordAreRefused) {
  type({"LEN NEW \"sizes\"", "NXT", "ASP ARA 6", "AS1 0.5"});
  for (const char* line : {"ASP ASX 300", "ASP BIC 20000", "ASP 101 13000", "ASP ISR -1"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(run(line), 0);
    const asphere_record* a = surface(1).asphere_record;
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->asphere_kind, asphere_all_orders);
    ASSERT_EQ(a->nominal_count, 7);
    EXPECT_EQ(a->nominal[1], 0.5);
  }
  // The largest x-y order that fits: 254 * 257 / 2 + 1 = 32640 terms.
  ASSERT_EQ(run("ASP AXA 254"), 0);
  EXPECT_EQ(surface(1).asphere_record->nominal_count, 32640);
}

}  // namespace

namespace {

// 24 wavelengths of TN5 values of 15 characters: "TN5 " and 15 values of 16 characters each
// (value and blank) make 244; a 16th would pass 254, so the row continues with TN515.
TEST_F(surface_data_rows, ALongTn5ListContinuesInRowsNumberedByTheirFirstWavelength) {
  std::string wavelengths = "WV", values = "TN5";
  for (int w = 0; w < 24; ++w) {
    wavelengths += " " + std::to_string(0.40 + 0.01 * w);
    values += " 0.1234567890123";
  }
  type({"LEN NEW \"tn5\"", wavelengths, "NXT", values, "NXT", "END"});
  std::string first = "TN5 ", second = "TN515 ";
  for (int w = 0; w < 15; ++w) first += "0.1234567890123 ";
  for (int w = 15; w < 24; ++w) second += "0.1234567890123 ";
  EXPECT_EQ(surface_rows(1), (std::vector<std::string>{"AIR ", first, second}));

  const std::vector<double> typed = surface_data();
  const std::string written = lens_text();
  ASSERT_EQ(run("LEN NEW \"other\""), 0);
  ASSERT_EQ(run("END"), 0);
  ASSERT_EQ(read_path(write_file("tn5.len", written)), 0) << printed();
  EXPECT_EQ(surface_data(), typed);
  // The object's computed aperture comes from the field angle as the file rounds it: from the
  // first reading on, the text stays the same.
  const std::string read = lens_text();
  ASSERT_EQ(read_path(write_file("tn5.len", read)), 0) << printed();
  EXPECT_EQ(lens_text(), read);
}

// Rows another program's files may hold and this one does not use are read without a
// failing line and change nothing; rows naming data a surface does not have fail.
TEST_F(surface_data_rows, UnusedRowsAreIgnoredAndRowsWithoutTheirDataFail) {
  type({"LEN NEW \"plain\"", "TH 10", "NXT", "RD 50", "TH 3", "GLA N-BK7", "NXT", "END"});
  const std::string plain = lens_text();
  // The lens's file with lines put in after a row that starts with the given text.
  const auto with_lines = [&](const char* after, const std::string& lines) {
    std::string text = plain.substr(0, plain.find('\n') + 1);
    for (const std::string& row : rows()) text += row + "\n" + (row.rfind(after, 0) == 0 ? lines : "");
    return text;
  };
  const std::string unused = "WIRS 1\nIDN 0\nSYMS 1 0\nILLUM 2 0.5\nCALLBACK \"trace\"\n";
  ASSERT_EQ(read_path(write_file("plain.len", plain)), 0) << printed();
  const std::string read_plain = lens_text();
  ASSERT_EQ(read_path(write_file("unused.len", with_lines("UNI", unused))), 0) << printed();
  EXPECT_EQ(lens_text(), read_plain);

  for (const char* line : {"DF0 0.1", "ZRT On", "SS1 0.5", "TN599 0.5", "HX1 1"}) {
    SCOPED_TRACE(line);
    const bool fails = std::string(line) != "HX1 1";
    // A row that fails refuses the file.
    EXPECT_EQ(read_path(write_file("failing.len", with_lines("NXT  // SRF 1", std::string(line) + "\n"))),
              fails ? -9998 : 0)
        << printed();
  }
}

}  // namespace

namespace {

// Every real of the typed lines (a token with a point or an exponent) moved by a random
// fraction of itself, so that it needs all seventeen digits.
std::vector<std::string> with_random_reals(const std::vector<std::string>& lines, std::mt19937_64& random) {
  std::uniform_real_distribution<double> fraction(-0.25, 0.25);
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    std::string word, changed;
    while (words >> word) {
      char* end = nullptr;
      const double x = std::strtod(word.c_str(), &end);
      if (word.find_first_of(".eE") != std::string::npos && *end == '\0' && word[0] != '"' && x != 0) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", x * (1 + fraction(random)));
        word = text;
      }
      changed += (changed.empty() ? "" : " ") + word;
    }
    out.push_back(changed);
  }
  return out;
}

// Every datum of the variables and operands blocks: the reals bit for bit, the texts and
// definitions as the writer gives them.
std::vector<std::string> block_data() {
  std::vector<std::string> d;
  const auto bits = [](double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return std::string(text);
  };
  for (int k = 0; variables && k <= last_variable_index; ++k) {
    const variable_record& v = variables[k];
    d.push_back(std::to_string(v.type) + " " + std::to_string(v.surface) + " " + std::to_string(v.configuration) + " " +
                std::to_string(v.sub_index) + " " + v.name + " " + bits(v.lower_bound) + " " + bits(v.upper_bound) +
                " " + bits(v.step) + " " + bits(v.damping_weight) + " " + bits(v.value));
  }
  for (int i = 0; i < operand_count; ++i) {
    const operand_record& o = operands[std::size_t(i)];
    d.push_back(std::to_string(o.kind) + " " + bits(o.weight) + " " + bits(o.target) + " " + o.name + " " +
                operand_definition_text(i));
  }
  return d;
}

// Lenses with every row kind and random values: written, read and written again, the text is
// the same byte for byte and every datum the same bit for bit. Each real is written in its
// shortest round-trip form, so equal texts also say that every value written came back exact.
TEST_F(surface_data_rows, RandomValuesInEveryRowKindComeBackBitForBit) {
  // The blocks' commands and the paraxial values their operands name.
  register_paraxial_builtins();
  register_optimize_builtins();
  std::mt19937_64 random(59);
  const std::vector<std::string> system = {
      "LEN NEW \"random\"", "EBR 12.5", "ANG 5.5", "TEM 25.5", "PRE 0.95", "WV 0.58756 0.48613 0.65627",
      "WW 1.0 0.75 0.5",    "TH 100.5", "NXT",     "RD 40.5",  "TH 4.5",   "CC -0.5",
      "GLA N-BK7",          "NXT"};
  // Variables with bounds, scale and increment of their own; operands: a constraint, weighted
  // terms and a definition with numbers of its own.
  const std::vector<std::string> blocks = {"VAR NEW",
                                           "V 1 1 0 CV -0.025 0.025 1.5 1.5e-06",
                                           "V 2 1 0 TH 0.5 10.5 0.75 0.0015",
                                           "V 3 2 0 CC -2.5 0.5 1.0 0.0",
                                           "END",
                                           "OPE NEW",
                                           "O 1 \"EFL\" CON 100.5 \"focal\"",
                                           "O 2 \"SA\" 1.5 \"spherical\"",
                                           "O 3 \"EFL - 0.125\" 0.25 \"mixed\"",
                                           "O 4 \"SA - 0.5\" CON -3.5 \"bound\"",
                                           "END"};
  for (int round = 0; round < 4; ++round) {
    for (const rows_case& c : cases) {
      SCOPED_TRACE(c.what);
      std::vector<std::string> lines = system;
      lines.insert(lines.end(), c.typed.begin(), c.typed.end());
      const bool onto_three = std::find(c.typed.begin(), c.typed.end(), "NXT") != c.typed.end();
      for (int s = onto_three ? 3 : 2; s < 4; ++s) lines.push_back("NXT");
      lines.push_back("END");
      lines.insert(lines.end(), blocks.begin(), blocks.end());
      type(with_random_reals(lines, random));
      ASSERT_EQ(last_variable_index, 2) << printed();
      ASSERT_EQ(operand_count, 4) << printed();
      const std::vector<double> typed = surface_data();
      const std::vector<std::string> typed_blocks = block_data();
      const std::string written = lens_text();
      ASSERT_EQ(run("LEN NEW \"other\""), 0);
      ASSERT_EQ(run("END"), 0);
      printed();
      ASSERT_EQ(read_path(write_file("random.len", written)), 0) << printed();
      EXPECT_EQ(surface_data(), typed);
      EXPECT_EQ(block_data(), typed_blocks);
      EXPECT_EQ(lens_text(), written);
    }
  }
}

}  // namespace
