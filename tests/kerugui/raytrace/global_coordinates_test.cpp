#include <gtest/gtest.h>

#include <cmath>

#include "raytrace/surface_geometry.h"
#include "test_lens.h"

namespace {

struct placed {
  double x, y, z;
};

placed vertex(test_lens& lens, int s) {
  const double* f = lens[s].global_frame;
  return {f[3], f[7], f[11]};
}

void expect_at(test_lens& lens, int s, placed want, const char* what) {
  const placed got = vertex(lens, s);
  EXPECT_NEAR(got.x, want.x, 1e-12) << what << " surface " << s;
  EXPECT_NEAR(got.y, want.y, 1e-12) << what << " surface " << s;
  EXPECT_NEAR(got.z, want.z, 1e-12) << what << " surface " << s;
}

decentre_tilt_record* tilted(test_lens& lens, double tla, int dt) {
  decentre_tilt_record* d = lens.record();
  d->DT = dt;
  d->TLA = tla;
  double tlc = 0.0;
  d->rotation_kind = static_cast<byte_t>(tilt_angles_to_matrix(tla, 0, tlc, d->rotation, dt == 0 ? 1 : dt));
  return d;
}

class GlobalCoordinates : public ::testing::Test {
 protected:
  GlobalCoordinates() : lens(5) {
    lens[0].TH = 50;
    for (int i = 1; i <= 5; ++i) lens[i].TH = i;  // 1, 2, 3, 4 and a focus shift of 5
  }
  test_lens lens;
};

TEST_F(GlobalCoordinates, PlainLensStacksThicknesses) {
  update_global_coordinates(0);
  expect_at(lens, 0, {0, 0, -50}, "object");
  expect_at(lens, 1, {0, 0, 0}, "plain");
  expect_at(lens, 2, {0, 0, 1}, "plain");
  expect_at(lens, 4, {0, 0, 6}, "plain");
  expect_at(lens, 5, {0, 0, 15}, "image with its focus shift");
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(lens[i].global_rotated, 0);
  EXPECT_EQ(global_coords_valid, 1);

  // Valid placements are not recomputed with 0, always with a negative argument.
  lens[1].TH = 100;
  update_global_coordinates(0);
  expect_at(lens, 2, {0, 0, 1}, "still valid");
  update_global_coordinates(-1);
  expect_at(lens, 2, {0, 0, 100}, "forced");
}

TEST_F(GlobalCoordinates, DecentreAndReturn) {
  decentre_tilt_record* d = lens.record();
  d->DT = 1;
  d->DCY = 1;
  lens[1].coordinate_record = d;
  update_global_coordinates(-1);
  expect_at(lens, 1, {0, 1, 0}, "DCY");
  expect_at(lens, 2, {0, 1, 1}, "DCY");

  decentre_tilt_record* rco = lens.record();
  rco->ref_surface = 1;
  lens[1].return_record = rco;
  update_global_coordinates(-1);
  expect_at(lens, 2, {0, 0, 1}, "RCO");
}

TEST_F(GlobalCoordinates, DecentreOrderAndRotationOnly) {
  struct {
    int dt;
    placed want;
  } cases[] = {
      {1, {0, 2, 0}},                                    // along the incoming axes
      {-1, {0, 2 * std::cos(0.5), -2 * std::sin(0.5)}},  // along the tilted axes
      {0, {0, 0, 0}},                                    // decentre ignored
  };
  for (const auto& c : cases) {
    decentre_tilt_record* d = tilted(lens, 0.5 * 180 / 3.141592653589793, c.dt);
    d->DCY = 2;
    lens[2].coordinate_record = d;
    update_global_coordinates(-1);
    placed got = vertex(lens, 2);
    EXPECT_NEAR(got.y, c.want.y, 1e-12) << "DT " << c.dt;
    EXPECT_NEAR(got.z - 1.0, c.want.z, 1e-12) << "DT " << c.dt;
    EXPECT_EQ(lens[2].global_rotated, 1);
  }
}

TEST_F(GlobalCoordinates, GlobalReferenceAndBend) {
  // GC: surface 3 placed from surface 1's frame, without surface 2's thickness.
  decentre_tilt_record* gc = lens.record();
  gc->ref_surface = 1;
  lens[3].global_ref_record = gc;
  decentre_tilt_record* d = lens.record();
  d->DT = 1;
  d->DCZ = 7;
  lens[3].coordinate_record = d;
  update_global_coordinates(-1);
  expect_at(lens, 3, {0, 0, 7}, "GC");
  expect_at(lens, 4, {0, 0, 10}, "after GC");

  // With a positive argument the GC record receives the placement it stands for.
  update_global_coordinates(4);
  EXPECT_NEAR(gc->DCZ, 3.0, 1e-12);
  EXPECT_EQ(gc->DT, 1);
  EXPECT_EQ(global_coords_valid, 0);
  lens[3].global_ref_record = nullptr;
  lens[3].coordinate_record = nullptr;

  // BEN at 45 degrees: the following axis is turned by 90 degrees.
  lens[2].coordinate_record = tilted(lens, 45, 1);
  lens[2].BEN = 1;
  update_global_coordinates(-1);
  const placed s2 = vertex(lens, 2), s3 = vertex(lens, 3);
  EXPECT_NEAR(s3.z - s2.z, 0.0, 1e-12);
  EXPECT_NEAR(std::fabs(s3.y - s2.y), 2.0, 1e-12);
}

TEST_F(GlobalCoordinates, SkipsAndNonSequentialGroups) {
  // Surface 2 jumps to 4: neither 2 nor 3 is placed, and 4 lies one thickness of
  // surface 1 on, where the trace meets it.
  lens[2].SKP = 4;
  lens[2].global_frame[11] = -88;
  lens[3].global_frame[11] = -77;
  update_global_coordinates(-1);
  expect_at(lens, 4, {0, 0, 1}, "skip target");
  EXPECT_EQ(lens[2].global_frame[11], -88);
  EXPECT_EQ(lens[3].global_frame[11], -77);
  lens[2].SKP = 0;

  // Group: 1 first, 2 and 3 members, 4 last.
  lens[1].group_kind = 1;
  lens[1].group_role = 1;
  lens[2].group_kind = lens[3].group_kind = 1;
  lens[2].group_role = lens[3].group_role = 2;
  decentre_tilt_record* d = lens.record();
  d->DT = 1;
  d->DCZ = 0.25;
  lens[3].coordinate_record = d;
  update_global_coordinates(-1);
  expect_at(lens, 2, {0, 0, 0}, "member");
  expect_at(lens, 3, {0, 0, 0.25}, "member");
  expect_at(lens, 4, {0, 0, 1}, "group's last surface");
}

}  // namespace
