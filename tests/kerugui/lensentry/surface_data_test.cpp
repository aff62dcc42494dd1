// Surface data, media, pickups, aspheric terms and conditions of the current surface.
#include <string>

#include "ccl/ccl_flags.h"
#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "lens_entry_fixture.h"
#include "lensentry/lens_entry.h"

namespace {

using surface_data = lens_entry_test;

TEST_F(surface_data, PlainValuesOfTheCurrentSurface) {
  type({"LEN NEW \"\"", "NXT", "RD 0", "AP -5", "CC -1", "TCE 70", "NXT", "CV 0.02", "END"});
  EXPECT_EQ(surface(1).CV, 0.0);
  EXPECT_EQ(surface(1).AP, 5.0);
  EXPECT_EQ(surface(1).aperture_kind, 1);
  EXPECT_EQ(surface(1).CC, -1.0);
  EXPECT_EQ(surface(1).TCE, 70.0);
  EXPECT_EQ(surface(2).CV, 0.02);
  // A radius held by its group cannot be replaced by a plain one.
  type({"LEN", "NXT", "RDF 30"});
  EXPECT_EQ(run("RD 20"), -9998);
  EXPECT_TRUE(reported("formatted", -837));
  EXPECT_EQ(surface(1).CV, 1 / 30.0);
  type({"END"});
}

TEST_F(surface_data, MediaAndTheirExpansion) {
  type({"LEN NEW \"\"", "NXT", "TH 5", "GLA n-bk7", "NXT", "RFL", "NXT", "AIR", "END"});
  EXPECT_EQ(surface(1).medium_kind, 2);
  EXPECT_GT(surface(1).TCE, 0.0);
  EXPECT_EQ(surface(2).medium_kind, 4);
  EXPECT_EQ(std::string(surface(2).glass_name), "REFLECT   ");
  EXPECT_EQ(surface(2).TCE, surface(1).TCE);
  EXPECT_EQ(surface(3).TCE, 236.0);
  // A name found in no catalog is refused and says so; the surface keeps its glass.
  EXPECT_NE(run("GLA 1 NOSUCHGLASS"), 0);
  EXPECT_TRUE(reported("message", -555));
  EXPECT_EQ(surface(1).medium_kind, 2);
  EXPECT_EQ(std::string(surface(1).glass_name), "N-BK7     ");
  // Reflection on the object surface changes nothing.
  type({"LEN", "RFL", "END"});
  EXPECT_EQ(surface(0).medium_kind, 1);
}

TEST_F(surface_data, PickupsCountBackFromTheCurrentSurface) {
  type({"LEN NEW \"\"", "END 6", "LEN", "NXT", "NXT", "NXT", "NXT", "NXT"});
  ASSERT_EQ(current_surface, 5);
  type({"PK CV -1"});
  EXPECT_EQ(surface(5).curvature_kind, 1);
  EXPECT_EQ(surface(5).curvature_source, 4);
  EXPECT_EQ(run("PK CV 5"), -9998);
  EXPECT_TRUE(reported("formatted", -667));
  type({"PY 0"});
  EXPECT_EQ(surface(5).thickness_kind, 5);
  type({"TSD"});
  EXPECT_EQ(surface(5).thickness_kind, 0);
}

TEST_F(surface_data, AsphericTermsMakeTheirRecords) {
  type({"LEN NEW \"\"", "NXT", "AE 1e-6", "END"});
  const asphere_record* a = surface(1).asphere_record;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->asphere_kind, 0);
  EXPECT_EQ(a->nominal_count, 6);
  EXPECT_EQ(a->nominal[3], 1e-6);
  EXPECT_EQ(alloc_surface_asphere(1, 10, 25), 0);
  EXPECT_TRUE(reported("box", -1166));
  EXPECT_EQ(surface(1).asphere_record->nominal_count, 21);
  EXPECT_EQ(set_asphere_coefficient(1, 60, 1.0), -1);
}

TEST_F(surface_data, OperatingConditions) {
  type({"LEN NEW \"\"", "END"});
  // The aiming modes exclude one another; switching one off goes back to the reference ray.
  type({"EXTENDED_APERTURE_MODE On"});
  EXPECT_EQ(ray_aim_mode, 4);
  EXPECT_EQ(extended_aperture_mode, 1);
  type({"TELECENTRIC_MODE On"});
  EXPECT_EQ(extended_aperture_mode, 0);
  EXPECT_EQ(ray_aim_mode, 5);
  type({"TELECENTRIC_MODE Off"});
  EXPECT_EQ(ray_aim_mode, 1);
  type({"RAIM Enp", "SASD 0.25", "FANR 7"});
  EXPECT_EQ(ray_aim_mode, 0);
  EXPECT_EQ(cond_sasd, 0.25);
  EXPECT_EQ(cond_fanr, 7);
  type({"FANR Default"});
  EXPECT_EQ(cond_fanr, 21);
  printed();
  type({"EVZA Rnv"});
  EXPECT_NE(printed().find("Rnv\n"), std::string::npos);
  type({"APCK Off", "TTUN Rad"});
  EXPECT_EQ(aperture_check, 0);
  EXPECT_EQ(tilt_tolerance_units, 1);
}

TEST_F(surface_data, AtSurfaceFormsWithALeadingFlag) {
  type({"LEN NEW \"\"", "END 3"});
  type({"AP CHK 1 4.5", "APF 2 3", "SURFACE_LINE 2 40 5 N-BK7 6"});
  EXPECT_EQ(surface(1).AP, 4.5);
  EXPECT_EQ(surface(1).ap_check, 1);
  EXPECT_EQ(surface(2).CV, 1 / 40.0);
  EXPECT_EQ(surface(2).TH, 5.0);
  EXPECT_EQ(surface(2).AP, 6.0);
  EXPECT_EQ(std::string(surface(2).glass_name), "N-BK7     ");
  type({"PK 3 CV -1"});
  EXPECT_EQ(surface(3).curvature_kind, 1);
  EXPECT_EQ(surface(3).curvature_source, 2);
}

}  // namespace

namespace {

using surface_moves = lens_entry_test;

TEST_F(surface_moves, InsertionRenumbersPickupsStopAndVariables) {
  type({"LEN NEW \"\"", "END 7", "LEN", "NXT", "NXT", "NXT", "AST", "NXT", "NXT", "PK CV -1", "END"});
  ASSERT_EQ(stop_surface, 3);
  ASSERT_EQ(surface(5).curvature_source, 4);
  type({"INS 3"});
  EXPECT_EQ(image_surface, 8);
  EXPECT_EQ(surface(6).curvature_kind, 1);
  EXPECT_EQ(surface(6).curvature_source, 5);
  EXPECT_EQ(stop_surface, 4);
  EXPECT_EQ(std::string(surface(3).glass_name), "AIR       ");
  EXPECT_EQ(surface(3).TCE, 236.0);
  // Deleting the source of a pickup removes the pickup; 5 and 3 delete surface 5 alone.
  type({"DEL 5 3"});
  EXPECT_EQ(image_surface, 7);
  EXPECT_EQ(surface(5).curvature_kind, 0);
  EXPECT_EQ(run("DEL 0"), -9998);
  EXPECT_TRUE(reported("formatted", -503));
  EXPECT_EQ(run("DEL 2 7"), -9998);
  EXPECT_TRUE(reported("formatted", -1023));
  type({"DEL 2 4"});
  EXPECT_EQ(image_surface, 4);
}

TEST_F(surface_moves, DeletingFromAFullLensLeavesABlankLastRecord) {
  const int limit = surface_capacity - 1;
  type({"LEN NEW \"\"", "END " + std::to_string(limit), "TH " + std::to_string(limit) + " 9"});
  ASSERT_EQ(surface(limit).TH, 9.0);
  type({"DEL 1"});
  EXPECT_EQ(image_surface, limit - 1);
  EXPECT_EQ(surface(limit - 1).TH, 9.0);
  EXPECT_EQ(surface(limit).TH, 0.0);
  EXPECT_EQ(std::string(surface(limit).glass_name), "AIR       ");
}

TEST_F(surface_moves, ElementGroupFromARange) {
  type({"LEN NEW \"\"", "END 6", "LEN", "NXT", "TH 3", "GLA N-BK7", "NXT", "NXT", "TH 2", "GLA N-SF5", "NXT", "END"});
  type({"MAKE_ELEMENT 1 4"});
  EXPECT_EQ(surface(1).group_kind, 3);  // air between surfaces 2 and 3
  EXPECT_EQ(surface(1).group_role, 1);
  EXPECT_EQ(surface(4).group_role, 3);
  type({"MAKE_ELEMENT 3 4"});
  EXPECT_EQ(surface(3).group_kind, 2);
  EXPECT_EQ(surface(1).group_kind, 0);
}

}  // namespace

namespace {

using tolerances = lens_entry_test;

TEST_F(tolerances, CoupledKindsFollowWhileXAndYAreCoupled) {
  type({"LEN NEW \"\"", "NXT", "DCT 0.05", "TLT HLD 0.1", "CDX 0.2"});
  const surface_tolerances* t = surface(1).tolerance_record;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->value[tol_DCT], 0.05);
  EXPECT_EQ(t->value[tol_DXT], 0.05);
  EXPECT_EQ(t->status[tol_DXT], 1);
  EXPECT_EQ(t->status[tol_TLT], 2);
  EXPECT_EQ(t->status[tol_TBT], 2);
  EXPECT_EQ(t->value[tol_CDY], 0.0);  // CDX never sets CDY
  EXPECT_EQ(t->status[tol_RDT], 1);
  EXPECT_EQ(t->value[tol_RDT], 0.0);
  type({"TXYC Off", "DCT 0.07"});
  EXPECT_EQ(t->value[tol_DCT], 0.07);
  EXPECT_EQ(t->value[tol_DXT], 0.05);
  type({"END"});
}

}  // namespace

namespace {

using decentres = lens_entry_test;

TEST_F(decentres, ReturnAndGlobalReferencesCountBack) {
  type({"LEN NEW \"\"", "END 9", "LEN"});
  for (int k = 0; k < 7; ++k) type({"NXT"});
  ASSERT_EQ(current_surface, 7);
  type({"RCO -3"});
  ASSERT_NE(surface(7).return_record, nullptr);
  EXPECT_EQ(surface(7).return_record->ref_surface, 4);
  printed();
  type({"RCO 0"});
  EXPECT_EQ(surface(7).return_record->ref_surface, 7);
  EXPECT_EQ(printed(), "RCO\n");
  EXPECT_EQ(run("RCO 8"), -9998);
  EXPECT_TRUE(reported("formatted", -657));
  type({"GC -2", "DCY 0.5", "TLA 3"});
  EXPECT_EQ(surface(7).global_ref_record->ref_surface, 5);
  EXPECT_EQ(surface(7).coordinate_record->DCY, 0.5);
  EXPECT_EQ(surface(7).coordinate_record->TLA, 3.0);
  // A tilt origin and a bend exclude each other.
  type({"TOY 0.5"});
  EXPECT_EQ(run("RCD"), 0);
  EXPECT_NE(run("BEN"), 0);
  type({"TDD"});
  EXPECT_EQ(surface(7).coordinate_record, nullptr);
  EXPECT_EQ(surface(7).global_ref_record, nullptr);
  type({"LEN", "NXT"});
  EXPECT_EQ(run("GC 0"), -9998);
  EXPECT_TRUE(reported("formatted", -659));
  type({"END"});
}

}  // namespace

namespace {

using reversal = lens_entry_test;

TEST_F(reversal, ExchangesSurfacesAndGapsAndNegatesCurvatures) {
  type({"LEN NEW \"\"", "END 6", "LEN", "NXT", "NXT", "RD 10", "TH 2", "GLA N-BK7", "NXT", "RD 20", "TH 3", "NXT",
        "RD 30", "TH 4", "GLA N-SF5", "NXT", "RD 40", "TH 50", "END"});
  type({"REV 2 5"});
  EXPECT_EQ(surface(2).CV, -1 / 40.0);
  EXPECT_EQ(surface(3).CV, -1 / 30.0);
  EXPECT_EQ(surface(4).CV, -1 / 20.0);
  EXPECT_EQ(surface(5).CV, -1 / 10.0);
  // Gap 2 (glass N-BK7, 2 thick) and gap 4 (N-SF5, 4 thick) change places; gap 3 stays.
  EXPECT_EQ(std::string(surface(2).glass_name), "N-SF5     ");
  EXPECT_EQ(surface(2).TH, 4.0);
  EXPECT_EQ(surface(3).TH, 3.0);
  EXPECT_EQ(std::string(surface(4).glass_name), "N-BK7     ");
  EXPECT_EQ(surface(4).TH, 2.0);
  EXPECT_EQ(surface(5).TH, 50.0);
  type({"FLIP 3 3"});
  EXPECT_EQ(surface(3).CV, 1 / 30.0);
  EXPECT_EQ(surface(3).TH, -3.0);
}

TEST_F(reversal, RefusesMirrorsAndBoundsOutsideTheLens) {
  type({"LEN NEW \"\"", "END 5", "LEN", "NXT", "NXT", "NXT", "RFL", "END"});
  EXPECT_EQ(run("REV 2 4"), -9998);
  EXPECT_TRUE(reported("formatted", -1204));
  EXPECT_EQ(run("REV 1 5"), -9998);
  EXPECT_EQ(run("FLIP 0 2"), -9998);
  EXPECT_TRUE(reported("formatted", -703));
}

}  // namespace

namespace {

TEST_F(surface_data, NotesKeepEightyCharactersAndAnEmptyOneGoes) {
  const std::string long_note(90, 'n');
  type({"LEN NEW \"\"", "NXT", "NOT \"front face\"", "NXT", "NOT \"" + long_note + "\"", "END"});
  ASSERT_NE(surface(1).note, nullptr);
  EXPECT_EQ(std::string(surface(1).note), "front face");
  ASSERT_NE(surface(2).note, nullptr);
  EXPECT_EQ(std::string(surface(2).note), long_note.substr(0, 80));
  type({"LEN", "NXT", "NOT \"\"", "END"});
  EXPECT_EQ(surface(1).note, nullptr);
}

}  // namespace
