// Special apertures, gradient media and drawing polygons typed at the current surface.
#include <cmath>
#include <string>
#include <vector>

#include "base/program_flags.h"
#include "ccl/ccl_flags.h"

#include "lens/lens_globals.h"
#include "lens/surface_record.h"
#include "lens_entry_fixture.h"
#include "lensentry/lens_entry.h"

namespace {

using special_data_entry = lens_entry_test;

TEST_F(special_data_entry, NewApertureEntriesTakeTheirDefaultsAndAResizeKeepsTheFirst) {
  type({"LEN NEW \"\"", "NXT", "APN 3", "AY1 0 2.5", "AY1 1 -1.5"});
  const surface_record& r = surface(1);
  ASSERT_EQ(r.special_aperture_count, 3);
  for (int e = 0; e < 3; ++e) {
    EXPECT_EQ(r.special_apertures[e].sa_kind, 1) << e;
    EXPECT_EQ(r.special_apertures[e].sa_option, 4) << e;
    EXPECT_EQ(r.special_apertures[e].sa_source, 0) << e;
    EXPECT_EQ(r.special_apertures[e].sa_source_index, -1) << e;
  }
  type({"APN 2"});
  ASSERT_EQ(r.special_aperture_count, 2);
  EXPECT_EQ(r.special_apertures[0].sa_y[0], 2.5);
  EXPECT_EQ(r.special_apertures[1].sa_y[0], -1.5);
  // Growing again gives the new entry the defaults, not what the dropped one held.
  type({"APN 3"});
  EXPECT_EQ(r.special_apertures[2].sa_y[0], 0.0);
  // A count below 1 would leave an empty array behind a count; removing all is its own command.
  EXPECT_NE(run("APN 0"), 0);
  EXPECT_EQ(r.special_aperture_count, 3);
  type({"DELETE_SPECIAL_APERTURES"});
  EXPECT_EQ(r.special_aperture_count, 0);
  EXPECT_EQ(r.special_apertures, nullptr);
  EXPECT_EQ(run("AY1 0 1"), -9998);
  EXPECT_TRUE(reported("formatted", -610));
  type({"END"});
}

TEST_F(special_data_entry, ShapeAndActionCodesAreBroughtIntoRange) {
  type({"LEN NEW \"\"", "NXT", "APN 1"});
  const special_aperture& a = surface(1).special_apertures[0];
  const struct {
    const char* line;
    int shape, action;
  } cases[] = {
      {"ATP 0 2", 2, 4}, {"ATP 0 4", 4, 4}, {"ATP 0 7", 1, 4}, {"ATP 0 0", 1, 4},
      {"AAC 0 3", 1, 4}, {"AAC 0 0", 1, 1}, {"AAC 0 2", 1, 2}, {"AAC 0 -5", 1, 1},
  };
  for (const auto& c : cases) {
    type({c.line});
    EXPECT_EQ(a.sa_kind, c.shape) << c.line;
    EXPECT_EQ(a.sa_option, c.action) << c.line;
  }
  // Entry 5 of a surface with one entry: a box tells the highest number and the row goes
  // on with nothing changed, so that a script or a file goes on to its next row.
  const special_aperture kept = a;
  EXPECT_EQ(run("AY2 5 1"), 0);
  EXPECT_TRUE(reported("box", -611));
  EXPECT_EQ(a.sa_y[1], kept.sa_y[1]);
  type({"END"});
}

TEST_F(special_data_entry, VertexOrderSetsTheTurnOfTheTriangle) {
  // The turn is the sign of (y2 - y1)(x3 - x1) - (x2 - x1)(y3 - y1).
  const struct {
    double x[3], y[3];
    int turn;
  } cases[] = {
      {{0, 1, 0}, {0, 0, 1}, 0},
      {{0, 0, 1}, {0, 1, 0}, 1},
      {{2, 2, 4}, {-1, 3, -1}, 1},
  };
  type({"LEN NEW \"\"", "NXT", "APN 1", "ATP 0 3"});
  const special_aperture& a = surface(1).special_apertures[0];
  for (const auto& c : cases) {
    for (int k = 0; k < 3; ++k) {
      type({"AVX" + std::to_string(k + 1) + " 0 " + std::to_string(c.x[k]),
            "AVY" + std::to_string(k + 1) + " 0 " + std::to_string(c.y[k])});
    }
    EXPECT_EQ(a.sa_x[2], c.x[2]);
    EXPECT_EQ(a.sa_y[1], c.y[1]);
    EXPECT_EQ(a.sa_turn, c.turn) << c.x[1] << " " << c.y[1];
  }
  type({"END"});
}

TEST_F(special_data_entry, PickupNamesItsSourceAbsolutely) {
  type({"LEN NEW \"\"", "END 6", "LEN", "NXT", "NXT", "NXT", "NXT", "APN 1", "NXT", "APN 2"});
  ASSERT_EQ(current_surface, 5);
  type({"APK B -1 A"});
  const special_aperture& b = surface(5).special_apertures[1];
  EXPECT_EQ(b.sa_source, 4);
  EXPECT_EQ(b.sa_source_index, 0);
  // A source without the entry, or beyond the lens, is refused and changes nothing.
  for (const char* line : {"APK 0 -1 1", "APK 0 -2 0", "APK 0 40 0", "APK 0 -9 0"}) {
    EXPECT_EQ(run(line), -9998) << line;
    EXPECT_EQ(surface(5).special_apertures[0].sa_source, 0) << line;
  }
  EXPECT_TRUE(reported("formatted", -673));
  type({"END"});
}

TEST_F(special_data_entry, GradientKindsMakeTheArraysTheirTraceReads) {
  type({"LEN NEW \"\"", "NXT", "GDT GRM"});
  const grin_record* g = surface(1).grin_record;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kind, 13);
  EXPECT_EQ(g->coefficient_count, 12);
  EXPECT_EQ(g->reference_wavelength, 0.58756);
  EXPECT_EQ(g->step, 0.1);
  ASSERT_NE(g->polynomial, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(g->polynomial[i], 0.0);
  type({"GDT SEL"});
  g = surface(1).grin_record;
  EXPECT_EQ(g->kind, 10);
  EXPECT_EQ(g->reference_wavelength, 0.0);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(g->coefficients[k] != nullptr, k < 4) << k;
  type({"GDT UGR 3"});
  EXPECT_EQ(surface(1).grin_record->coefficient_count, 3);
  // A profile number that would claim gigabytes for its arrays is refused; the record stays.
  EXPECT_NE(run("GDT UGR 372957795"), 0);
  EXPECT_EQ(surface(1).grin_record->coefficient_count, 3);
  type({"DTH -0.25"});
  EXPECT_EQ(surface(1).grin_record->step, 0.25);
  type({"DELETE_GRADIENT"});
  EXPECT_EQ(surface(1).grin_record, nullptr);
  type({"END"});
}

TEST_F(special_data_entry, CoefficientsGoToTheSlotTheirTagNames) {
  type({"LEN NEW \"\"", "NXT", "NR1 WV3 1.6"});
  const grin_record* g = surface(1).grin_record;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->kind, 2);
  EXPECT_EQ(g->coefficients[0][2], 1.6);
  EXPECT_EQ(g->coefficients[0][0], 0.0);
  // A slot the record does not have, or no tag at all, writes nowhere.
  EXPECT_EQ(run("NR1 WV0 2"), -9998);
  EXPECT_TRUE(reported("formatted", -666));
  EXPECT_NE(run("NR1 WV99 2"), 0);
  EXPECT_NE(run("NR1 2"), 0);
  // Rows a kind does not have are refused with its kind.
  EXPECT_EQ(run("NR2 WV1 0.5"), -9998);
  EXPECT_TRUE(reported("formatted", -596));
  type({"GDT SEL", "NR2 WV1 0.5", "NR4 WV2 -0.25"});
  EXPECT_EQ(surface(1).grin_record->coefficients[1][0], 0.5);
  EXPECT_EQ(surface(1).grin_record->coefficients[3][1], -0.25);
  type({"GDT GRM", "GDS 2 1", "SKB2 0.75", "SLA1 0.01", "GNZ0 1.5", "GWV 0.55"});
  g = surface(1).grin_record;
  EXPECT_EQ(g->numerator_terms, 2);
  EXPECT_EQ(g->denominator_terms, 1);
  EXPECT_EQ(g->coefficients[1][1], 0.75);
  EXPECT_EQ(g->coefficients[3][0], 0.01);
  EXPECT_EQ(g->polynomial[0], 1.5);
  EXPECT_EQ(g->reference_wavelength, 0.55);
  type({"GDT GRD", "GNZ2 1.7", "GRC3 0.5"});
  EXPECT_EQ(surface(1).grin_record->polynomial[16 + 2], 1.7);
  EXPECT_EQ(surface(1).grin_record->polynomial[2 + 8], 0.5);
  type({"END"});
}

// A radial record whose first two rows hold, per slot, values that name the slot's
// wavelength (row 1 = 10 x wavelength, row 2 = 100 x wavelength), so a value shows which
// wavelength it followed.
class gradient_refit : public lens_entry_test {
 protected:
  static void type_refit_lens() {
    type({"LEN NEW \"\"", "WV 0.5876 0.4861 0.6563", "NXT", "GDT SEL", "NR1 WV1 5.876", "NR1 WV2 4.861",
          "NR1 WV3 6.563", "NR2 WV1 58.76", "NR2 WV2 48.61", "NR2 WV3 65.63", "NXT", "TH 10", "NXT", "END"});
  }
};

TEST_F(special_data_entry, NewGradientRecordsTakeTheLensWavelengthsAsTheirSlots) {
  type({"LEN NEW \"\"", "WV 0.55 0.65", "NXT", "GDT SEL"});
  const double* slots = surface(1).grin_record->slot_wavelengths;
  ASSERT_NE(slots, nullptr);
  EXPECT_EQ(slots[0], 0.55);
  EXPECT_EQ(slots[1], 0.65);
  EXPECT_EQ(slots[2], -1.0);
  type({"GDT GRM"});
  for (int i = 0; i < 12; ++i) EXPECT_EQ(surface(1).grin_record->slot_wavelengths[i], -1.0) << i;
  type({"END"});
}

TEST_F(gradient_refit, ANewWavelengthSetRefitsTheGradientCoefficients) {
  struct refit_case {
    const char* wavelengths;
    std::vector<double> slots;  // expected slot wavelengths, in order
    bool empty_reported;
  };
  const refit_case cases[] = {
      // The two kept wavelengths keep their values in the new order, the dropped one moves
      // behind them, the new one is empty.
      {"WV 0.4861 0.5876 0.55", {0.4861, 0.5876, 0.55, 0.6563}, true},
      {"WV 0.6563 0.5876 0.4861", {0.6563, 0.5876, 0.4861}, false},
      {"WV 0.5876 0.6563", {0.5876, 0.6563, 0.4861}, false},
      // One wavelength leaves the record alone.
      {"WV 0.55", {0.5876, 0.4861, 0.6563}, false},
  };
  for (const refit_case& c : cases) {
    type_refit_lens();
    printed();
    type({c.wavelengths});
    const grin_record* g = surface(1).grin_record;
    for (std::size_t k = 0; k < c.slots.size(); ++k) {
      const double w = c.slots[k];
      EXPECT_EQ(g->slot_wavelengths[k], w) << c.wavelengths << " slot " << k;
      const bool empty = w == 0.55;
      EXPECT_NEAR(g->coefficients[0][k], empty ? 0.0 : 10 * w, 1e-12) << c.wavelengths << " slot " << k;
      EXPECT_NEAR(g->coefficients[1][k], empty ? 0.0 : 100 * w, 1e-12) << c.wavelengths << " slot " << k;
    }
    EXPECT_EQ(g->slot_wavelengths[c.slots.size()], -1.0) << c.wavelengths;
    EXPECT_EQ(reported("box", -1397), c.empty_reported) << c.wavelengths;
  }
}

TEST_F(gradient_refit, InsideEntryTheRefitWaitsForEnd) {
  type_refit_lens();
  type({"LEN", "WV 0.4861 0.5876"});
  EXPECT_EQ(surface(1).grin_record->slot_wavelengths[0], 0.5876);
  type({"END"});
  const grin_record* g = surface(1).grin_record;
  EXPECT_EQ(g->slot_wavelengths[0], 0.4861);
  EXPECT_NEAR(g->coefficients[0][0], 4.861, 1e-12);
  EXPECT_EQ(g->slot_wavelengths[2], 0.6563);
  EXPECT_NEAR(g->coefficients[0][2], 6.563, 1e-12);
  EXPECT_FALSE(reported("box", -1397));
}

TEST_F(gradient_refit, ALensFileEndTakesItsSlotsAsTheFileWavelengths) {
  // While a file is read its coefficient rows were written slot by slot for its own
  // wavelengths, whatever the record was made with.
  type_refit_lens();
  ccl_flag_set(flag_setup_suspended);
  type({"LEN", "WV 0.45 0.5 0.6", "END"});
  ccl_flag_clear(flag_setup_suspended);
  const grin_record* g = surface(1).grin_record;
  const double expected[] = {0.45, 0.5, 0.6};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(g->slot_wavelengths[k], expected[k]) << k;
    EXPECT_NE(g->coefficients[0][k], 0.0) << k;
  }
  EXPECT_NEAR(g->coefficients[0][1], 4.861, 1e-12);
  EXPECT_FALSE(reported("box", -1397));
}

TEST_F(special_data_entry, PolygonFacesNameVerticesInUse) {
  type({"LEN NEW \"\"", "NXT", "BDI 4 2"});
  for (int v = 1; v <= 3; ++v) type({"VX " + std::to_string(v) + " 1 2 3 0"});
  type({"PF 1 1 2 3 0"});
  const drawing_polygon_record* p = surface(1).drawing_polygon;
  ASSERT_NE(p, nullptr);
  const std::int16_t triangle[4] = {1, 2, 3, 1};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(p->faces[0].vertex[k], triangle[k]) << k;
  // Vertex 4 was never set: the face is emptied and the vertex named.
  EXPECT_EQ(run("PF 2 1 2 4 0"), -9998);
  EXPECT_TRUE(reported("formatted", -1014));
  EXPECT_EQ(p->faces[1].vertex[0], 0);
  // A vertex still in a face stays until the face goes.
  EXPECT_EQ(run("DELETE_POLYGON 1 2 0"), -9998);
  EXPECT_TRUE(reported("formatted", -1017));
  EXPECT_EQ(p->vertices[1].surface_offset, 0);
  type({"DELETE_POLYGON 2 0 1", "DELETE_POLYGON 1 2 0"});
  EXPECT_EQ(p->vertices[1].surface_offset, -1);
  // Numbers outside the polygon are refused, those below 1 too.
  const struct {
    const char* line;
    int message;
  } refusals[] = {{"VX 5 0 0 0 0", -1012}, {"VX 0 0 0 0 0", -1012}, {"VX -3 0 0 0 0", -1012},
                  {"PF 3 1 1 1 0", -1013}, {"PF 0 1 1 1 0", -1013}, {"DELETE_POLYGON 2 0 2", -1015}};
  for (const auto& c : refusals) {
    EXPECT_EQ(run(c.line), -9998) << c.line;
    EXPECT_TRUE(reported("formatted", c.message)) << c.line;
  }
  type({"LDP 300"});
  EXPECT_EQ(surface(1).LDP, 0);
  type({"LDP 12"});
  EXPECT_EQ(surface(1).LDP, 12);
  type({"DELETE_POLYGON 0 0 0"});
  EXPECT_EQ(surface(1).drawing_polygon, nullptr);
  EXPECT_EQ(run("VX 1 0 0 0 0"), -1011);
  type({"END"});
}

TEST_F(special_data_entry, PolygonVerticesFollowTheirSurfaces) {
  type({"LEN NEW \"\"", "NXT", "BDI 3 1", "VX 1 0 0 0 0", "VX 2 0 1 0 2", "VX 3 1 0 0 3", "PF 1 1 2 3 0", "END 6"});
  const drawing_polygon_record* p = surface(1).drawing_polygon;
  ASSERT_NE(p, nullptr);
  // Inserting before surface 3 moves the vertex on 3 (offset 2) and the one on 4, not the
  // one on the owner.
  insert_surface(3);
  EXPECT_EQ(p->vertices[0].surface_offset, 0);
  EXPECT_EQ(p->vertices[1].surface_offset, 3);
  EXPECT_EQ(p->vertices[2].surface_offset, 4);
  EXPECT_EQ(p->faces[0].vertex[0], 1);
  // Deleting surface 4 (where vertex 2 now lies) detaches it and empties the face using it.
  delete_surface(4);
  EXPECT_EQ(p->vertices[1].surface_offset, -1);
  EXPECT_EQ(p->vertices[2].surface_offset, 3);
  EXPECT_EQ(p->faces[0].vertex[0], 0);
}

TEST_F(special_data_entry, DrawingModeEchoesItsWord) {
  type({"LEN NEW \"\"", "END 3"});
  type({"LEN", "NXT", "DRW ON", "END"});
  EXPECT_EQ(surface(1).DRW, 3);
  EXPECT_NE(printed().find("DRW   ON"), std::string::npos);
  type({"LEN", "DRW OFF", "END"});
  EXPECT_EQ(surface(0).DRW, 1);
}

}  // namespace
