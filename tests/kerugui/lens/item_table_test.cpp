#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"
#include "lens_fixture.h"

namespace {

// A lens of six surfaces carrying every kind of special data that an item code reaches:
//   1: standard asphere, radial gradient (kind 1), diffractive of kind 1
//   2: decentre, return, global reference, hologram, tolerances, two special apertures,
//      spline table, perfect lens, own transmission
//   3: Zernike-sag asphere, gradient of kind 11, Zernike phase (kind 4)
//   4: ISO asphere (kind 3), gradient of kind 13, plain grating
//   5: asymmetric cone (kind 9)
struct fixture_lens {
  double index1[4] = {1.5168, 1.52238, 1.51432, 0};
  double index2[4] = {1.6, 1.61, 1.59, 0};
  double transmission1[4] = {0.9, 0.8, 0.7, 0};
  double tn5[4] = {0.5, 0.4, 0.3, 0};
  double asph1_nominal[6] = {0, 0, 1e-4, 2e-6, 3e-8, 4e-10}, asph1_working[6] = {};
  double asph3_nominal[4] = {1, 2, 3, 4}, asph3_working[4] = {};
  double asph4_nominal[5] = {10, 11, 12, 13, 14}, asph4_working[5] = {};
  double asph5_nominal[8] = {20, 21, 22, 23, 24, 25, 26, 27}, asph5_working[8] = {};
  asphere_record asph1{6, 6, 0, 0, 0, asph1_working, asph1_nominal};
  asphere_record asph3{4, 4, 0, 10, 0, asph3_working, asph3_nominal};
  asphere_record asph4{5, 5, 0, 3, 0, asph4_working, asph4_nominal};
  asphere_record asph5{8, 8, 0, 9, 0, asph5_working, asph5_nominal};
  double doe1_nominal[3] = {1, 2, 3}, doe1_working[3] = {};
  double doe3_nominal[2] = {5, 6}, doe3_working[2] = {};
  diffractive_record doe1{};
  diffractive_record doe3{};
  double grin_arrays[8][4] = {};
  double poly[2][28] = {};
  double grin13_arrays[6][3] = {};
  grin_record grin1{}, grin3{}, grin4{};
  hologram_record holo{1, 0, 2, 0.6328, 1, 2, 3, 4, 5, 6};
  decentre_tilt_record coord{}, ret{}, gref{};
  surface_tolerances tol{};
  special_aperture apertures[2] = {};
  double abscissae[4] = {0, 1, 2, 3}, slopes[4] = {0, .1, .2, .3}, curvatures[4] = {}, sags[4] = {};
  table_data_record table{abscissae, slopes, curvatures, sags, 4, 0, 14};
  perfect_lens_record pfl{100, -0.5};
  drawing_ray_set ray_sets[2] = {};
  drawing_conditions_record drawing{};
  opt_conditions_record opt{};
  spot_settings_record spot{};
  variable_record vars[2] = {};

  void install() {
    image_surface = 5;
    for (int s = 0; s <= 5; ++s) reset_surface_record(surface_array[s], s == 0);
    surface_record& s1 = surface_array[1];
    s1.index_after = index1;
    s1.catalog_transmission = transmission1;
    s1.asphere_record = &asph1;
    doe1.working_count = doe1.nominal_count = 3;
    doe1.doe_kind = 1;
    doe1.doe_pickup_source = 3;
    doe1.DWV = 0.55;
    doe1.working = doe1_working;
    doe1.nominal = doe1_nominal;
    s1.diffractive_record = &doe1;
    grin1.kind = 1;
    grin1.coefficient_count = 12;
    grin1.step = 0.25;
    for (int k = 0; k < 8; ++k) grin1.coefficients[k] = grin_arrays[k];
    s1.grin_record = &grin1;

    surface_record& s2 = surface_array[2];
    s2.CV = 0.02;
    s2.CVX = -0.04;
    s2.TH = 5;
    s2.AP = 12.5;
    s2.CC = -1;
    s2.FCV = 0.01;
    s2.FCC = 0.5;
    s2.GSP = 0;
    s2.DOR = 3;
    s2.LDP = 7;
    s2.surface_type = 5;
    s2.curvature_source = 1;
    s2.thickness_source = 1;
    s2.thickness_source2 = 3;
    s2.aperture_source = 4;
    s2.glass_source = 1;
    s2.index_after = index2;
    s2.TN5 = tn5;
    coord.DT = 1;
    s2.coordinate_record = &coord;
    ret.ref_surface = 3;
    s2.return_record = &ret;
    gref.ref_surface = 1;
    s2.global_ref_record = &gref;
    s2.hologram_record = &holo;
    for (byte_t& status : tol.status) status = 1;
    s2.tolerance_record = &tol;
    s2.special_apertures = apertures;
    s2.special_aperture_count = 2;
    s2.table_data = &table;
    s2.perfect_lens_record = &pfl;

    surface_record& s3 = surface_array[3];
    s3.AP = 10;
    s3.asphere_record = &asph3;
    doe3.working_count = doe3.nominal_count = 2;
    doe3.doe_kind = 4;
    doe3.working = doe3_working;
    doe3.nominal = doe3_nominal;
    s3.diffractive_record = &doe3;
    grin3.kind = 11;
    grin3.polynomial = poly[0];
    s3.grin_record = &grin3;

    surface_record& s4 = surface_array[4];
    s4.asphere_record = &asph4;
    s4.GSP = 0.001;
    grin4.kind = 13;
    grin4.numerator_terms = 3;
    grin4.denominator_terms = 2;
    grin4.polynomial = poly[1];
    for (int k = 0; k < 6; ++k) grin4.coefficients[k] = grin13_arrays[k];
    s4.grin_record = &grin4;

    surface_array[5].asphere_record = &asph5;

    drawing.ray_sets = ray_sets;
    drawing.values[6] = 2;
    drawing.more_flags[0] = 1;
    drawing.more_flags[1] = 0;
    drawing.more_flags[2] = 9;
    drawing_conditions = &drawing;
    opt_conditions = &opt;
    spot_settings = &spot;
    vars[1] = variable_record{};
    vars[1].type = 3;
    vars[1].surface = 4;
    vars[1].configuration = 2;
    vars[1].lower_bound = 1;
    vars[1].upper_bound = 2;
    vars[1].step = 3;
    vars[1].damping_weight = 4;
    vars[1].value = 5;
    std::strcpy(vars[1].name, "V2");
    variables = vars;
    last_variable_index = 1;
    current_wavelength = 1;
    resize_surface_flags(5);
    update_item_dimensions();
  }
};

enum expectation_kind { at_address, int_value, double_value, no_address };

struct item_case {
  int code, a, b;
  expectation_kind kind;
  const void* address;
  double value;
};

item_case at(int code, int a, int b, const void* p) { return {code, a, b, at_address, p, 0}; }
item_case ival(int code, int a, int b, double v) { return {code, a, b, int_value, nullptr, v}; }
item_case dval(int code, int a, int b, double v) { return {code, a, b, double_value, nullptr, v}; }
item_case none(int code, int a, int b) { return {code, a, b, no_address, nullptr, 0}; }

class ItemTable : public LensDatabaseTest {
 protected:
  void SetUp() override {
    LensDatabaseTest::SetUp();
    lens_.install();
  }
  fixture_lens lens_;
};

// Every row that holds its value in the table: the element size and the element count
// that the command language sees (0 for a scalar).
struct fixed_row {
  int first, last, element_size, dim1;
};
constexpr fixed_row fixed_rows[] = {
    {0, 1, 1, 260},    {2, 3, 4, 0},     {4, 9, 4, 0},      {10, 13, 1, 81},   {14, 14, 1, 256}, {15, 15, 1, 48},
    {16, 16, 1, 0},    {17, 17, 1, 260}, {18, 18, 4, 0},    {19, 38, 8, 0},    {39, 50, 4, 0},   {51, 53, 1, 256},
    {54, 59, 8, 4000}, {60, 65, 8, 0},   {66, 68, 1, 256},  {69, 70, 4, 0},    {71, 71, 1, 81},  {72, 72, 1, 260},
    {73, 79, 1, 0},    {80, 85, 4, 0},   {86, 87, 8, 0},    {88, 89, 1, 0},    {90, 96, 8, 0},   {97, 97, 1, 11},
    {98, 98, 1, 33},   {99, 99, 1, 11},  {100, 101, 1, 81}, {355, 355, 8, 51}, {367, 367, 1, 9},
};

}  // namespace

TEST_F(ItemTable, FixedRowsHaveTheirOwnStorageAndCapacity) {
  struct range {
    const char* first;
    const char* end;
    int code;
  };
  std::vector<range> ranges;
  for (const fixed_row& row : fixed_rows) {
    for (int code = row.first; code <= row.last; ++code) {
      SCOPED_TRACE(code);
      const ccl_app_variable& v = ccl_app_variables[code];
      ASSERT_NE(v.address, nullptr);
      EXPECT_EQ(v.dim1, row.dim1);
      EXPECT_EQ(v.dim2, 0);
      EXPECT_EQ(v.element_size, row.element_size);
      const char* p = static_cast<const char*>(v.address);
      ranges.push_back({p, p + row.element_size * std::max(1, static_cast<int>(row.dim1)), code});
    }
  }
  std::sort(ranges.begin(), ranges.end(), [](const range& x, const range& y) { return x.first < y.first; });
  for (std::size_t k = 1; k < ranges.size(); ++k) {
    EXPECT_LE(ranges[k - 1].end, ranges[k].first) << "rows " << ranges[k - 1].code << " and " << ranges[k].code;
  }
  EXPECT_EQ(*static_cast<byte_t*>(lens_item_address(item_ccl_on, 0, 0)), 1);
  EXPECT_EQ(*static_cast<byte_t*>(lens_item_address(item_ccl_off, 0, 0)), 0);
  EXPECT_EQ(*static_cast<double*>(lens_item_address(item_pi, 0, 0)), std::numbers::pi);
  EXPECT_EQ(*static_cast<double*>(lens_item_address(item_degree, 0, 0)), std::numbers::pi / 180);
  EXPECT_EQ(*static_cast<std::int32_t*>(lens_item_address(item_next_variable_number, 0, 0)), 1);
  EXPECT_EQ(lens_item_address(item_current_surface, 0, 0), &current_surface);
  EXPECT_EQ(lens_item_address(item_designer_copy, 0, 0), lens_designer_copy);
  EXPECT_EQ(lens_item_address(item_title_copy, 0, 0), lens_title_copy);
  EXPECT_EQ(lens_item_address(item_operand_results, 0, 0), operand_results);
  // The general arrays answer element a, and nothing past their 4000 elements.
  const double* array = static_cast<double*>(ccl_app_variables[57].address);
  EXPECT_EQ(lens_item_address(57, 3999, 0), array + 3999);
  EXPECT_EQ(lens_item_address(57, 4000, 0), nullptr);
  EXPECT_EQ(lens_item_address(57, -1, 0), nullptr);
}

TEST_F(ItemTable, EveryCodeResolvesToItsField) {
  fixture_lens& L = lens_;
  surface_record* S = surface_array;
  std::vector<item_case> cases = {
      at(102, 0, 0, &image_surface),
      at(103, 0, 0, &lens_unit_mm),
      at(104, 0, 0, &object_height),
      at(105, 0, 0, &field_angle),
      at(106, 0, 0, &gaussian_image_height),
      at(107, 0, 0, &lens_temperature),
      at(108, 0, 0, &air_pressure),
      at(109, 0, 0, &ebr_setting),
      at(110, 0, 0, &object_na),
      at(111, 0, 0, &image_axial_slope),
      at(112, 0, 0, &image_na),
      at(113, 0, 0, &f_number),
      at(114, 0, 0, &cond_sasd),
      at(115, 0, 0, &cond_twl),
      at(116, 0, 0, &image_surface),
      ival(117, 0, 0, 4),
      at(118, 0, 0, &stop_surface),
      at(119, 0, 0, &reference_surface),
      at(120, 0, 0, &num_wavelengths),
      at(121, 0, 0, &current_wavelength),
      ival(122, 0, 0, 2),
      at(123, 0, 0, &cond_amo),
      at(124, 0, 0, &afocal_mode),
      at(125, 0, 0, &pupil_symmetry),
      at(126, 0, 0, &rotational_symmetry),
      at(127, 0, 0, &global_coord_surface),
      at(128, 0, 0, &cond_txyc),
      at(129, 0, 0, &tilt_tolerance_units),
      at(130, 0, 0, &cond_evza),
      at(131, 0, 0, &aperture_spec),
      at(132, 0, 0, &field_spec),
      at(133, 2, 0, surface_flags + 2),
      none(133, 6, 0),
      at(134, 2, 0, &L.coord.DT),
      none(134, 0, 0),
      at(135, 2, 0, &wavelength_table[1].wavelength),
      at(136, 3, 0, &wavelength_table[2].weight),
      none(135, 4, 0),
      none(136, 0, 0),
      at(137, 2, 0, &S[2].CV),
      dval(138, 2, 0, 50),
      at(139, 2, 0, &S[2].TH),
      at(140, 2, 0, &S[2].AP),
      at(141, 2, 0, &S[2].TCE),
      at(142, 2, 0, &S[2].CC),
      at(143, 2, 0, &S[2].CVX),
      dval(144, 2, 0, -25),
      dval(138, 1, 0, 0),
      none(137, 6, 0),
      at(145, 2, 0, &L.coord.DCX),
      at(146, 2, 0, &L.coord.DCY),
      at(147, 2, 0, &L.coord.DCZ),
      at(148, 2, 0, &L.coord.TLA),
      at(149, 2, 0, &L.coord.TLB),
      at(150, 2, 0, &L.coord.TLC),
      ival(151, 2, 0, 3),
      none(151, 1, 0),
      at(152, 2, 0, &S[2].BEN),
      at(153, 2, 0, &L.coord.BCR),
      at(154, 2, 0, &L.coord.TOX),
      at(155, 2, 0, &L.coord.TOY),
      at(156, 2, 0, &L.coord.TOZ),
      none(154, 1, 0),
      at(157, 2, 0, &S[2].DRW),
      ival(158, 2, 0, 7),
      at(159, 2, 2, &L.index2[1]),
      none(159, 2, 0),
      none(159, 2, 4),
      none(159, 0, 1),
      at(160, 2, 1, &L.tn5[0]),
      at(160, 1, 3, &L.transmission1[2]),
      dval(160, 0, 1, 1),
      at(161, 1, 0, &L.asph1_nominal[2]),
      at(162, 1, 0, &L.asph1_nominal[3]),
      at(163, 1, 0, &L.asph1_nominal[4]),
      at(164, 1, 0, &L.asph1_nominal[5]),
      none(161, 3, 0),
      at(165, 2, 0, &S[2].FCV),
      at(166, 2, 0, &S[2].FCC),
      at(167, 1, 0, &L.grin1.step),
      at(168, 1, 2, &L.grin_arrays[0][1]),
      none(168, 3, 2),
      at(169, 1, 1, &L.grin_arrays[1][0]),
      at(170, 1, 3, &L.grin_arrays[2][2]),
      at(171, 1, 1, &L.grin_arrays[3][0]),
      at(172, 1, 1, &L.grin_arrays[4][0]),
      at(173, 1, 2, &L.grin_arrays[5][1]),
      at(174, 1, 1, &L.grin_arrays[6][0]),
      at(175, 1, 3, &L.grin_arrays[7][2]),
      none(175, 1, 4),
      at(176, 3, 0, &L.grin3.axial_scale),
      at(177, 3, 0, &L.grin3.axial_offset),
      at(178, 3, 0, &L.grin3.reference_wavelength),
      none(176, 1, 0),
      at(179, 3, 1, &L.poly[0][0]),
      at(180, 3, 2, &L.poly[0][5]),
      at(181, 3, 3, &L.poly[0][10]),
      at(182, 3, 4, &L.poly[0][15]),
      none(182, 3, 5),
      at(183, 3, 5, &L.poly[0][21]),
      at(183, 4, 11, &L.poly[1][11]),
      none(183, 4, 12),
      at(184, 4, 1, &L.grin13_arrays[0][1]),
      at(185, 4, 2, &L.grin13_arrays[1][2]),
      at(186, 4, 0, &L.grin13_arrays[2][0]),
      none(186, 4, 3),
      at(187, 4, 1, &L.grin13_arrays[3][1]),
      at(188, 4, 0, &L.grin13_arrays[4][0]),
      at(189, 4, 1, &L.grin13_arrays[5][1]),
      none(189, 4, 2),
      at(190, 2, 0, &S[2].DOR),
      at(191, 2, 0, &S[2].DOR),
      at(192, 2, 0, &S[2].GSP),
      at(193, 2, 0, &S[2].FRN),
      at(194, 2, 0, &S[2].ASI),
      at(195, 2, 0, &S[2].TIR),
      at(196, 2, 0, &S[2].ROD),
      at(197, 1, 0, &L.doe1.DWV),
      none(197, 2, 0),
      at(198, 2, 0, &L.holo.HV1),
      at(199, 2, 0, &L.holo.HV2),
      at(200, 2, 0, &L.holo.HOR),
      at(201, 2, 0, &L.holo.HWV),
      at(202, 2, 0, &L.holo.HX1),
      at(203, 2, 0, &L.holo.HY1),
      at(204, 2, 0, &L.holo.HZ1),
      at(205, 2, 0, &L.holo.HX2),
      at(206, 2, 0, &L.holo.HY2),
      at(207, 2, 0, &L.holo.HZ2),
      none(207, 1, 0),
      at(208, 3, 1, &L.asph3_nominal[1]),
      none(208, 1, 1),
      none(208, 3, 4),
      at(209, 1, 2, &L.doe1_nominal[2]),
      none(209, 3, 0),
      at(257, 3, 1, &L.doe3_nominal[1]),
      none(257, 1, 0),
      at(210, 3, 0, &L.doe3.doe_option),
      at(211, 3, 0, &L.doe3.use_design_wavelength),
      none(210, 1, 0),
      ival(212, 1, 0, 0),
      ival(212, 3, 0, 10),
      ival(212, 2, 0, 14),
      ival(212, 0, 0, 255),
      ival(213, 1, 0, 1),
      ival(213, 2, 0, 254),
      ival(213, 4, 0, 253),
      ival(213, 0, 0, 255),
      ival(214, 1, 0, 3),
      none(214, 2, 0),
      at(215, 1, 0, &L.grin1.kind),
      none(215, 0, 0),
      at(216, 2, 0, &L.tol.value[tol_THT]),
      at(217, 2, 0, &L.tol.value[tol_DCT]),
      at(218, 2, 0, &L.tol.value[tol_SPT]),
      at(219, 2, 0, &L.tol.value[tol_IRT]),
      at(220, 2, 0, &L.tol.value[tol_RDT]),
      at(221, 2, 0, &L.tol.value[tol_RNT]),
      at(222, 2, 0, &L.tol.value[tol_TLT]),
      at(223, 2, 0, &L.tol.value[tol_CCT]),
      at(224, 2, 0, &L.tol.value[tol_DZT]),
      at(225, 2, 0, &L.tol.value[tol_VNT]),
      at(226, 2, 0, &L.tol.value[tol_DXT]),
      at(227, 2, 0, &L.tol.value[tol_TBT]),
      at(228, 2, 0, &L.tol.value[tol_TCT]),
      at(229, 2, 0, &L.tol.value[tol_CDX]),
      at(230, 2, 0, &L.tol.value[tol_CDY]),
      at(231, 2, 0, &L.tol.value[tol_CCA]),
      at(232, 2, 0, &L.tol.value[tol_CCB]),
      at(233, 2, 0, &L.tol.value[tol_CAA]),
      at(234, 2, 0, &L.tol.value[tol_CAB]),
      at(235, 2, 2, &L.apertures[1].sa_x[0]),
      at(236, 2, 2, &L.apertures[1].sa_x[1]),
      at(237, 2, 2, &L.apertures[1].sa_y[0]),
      at(238, 2, 2, &L.apertures[1].sa_y[1]),
      at(239, 2, 1, &L.apertures[0].sa_rotation),
      at(240, 2, 1, &L.apertures[0].sa_kind),
      at(241, 2, 1, &L.apertures[0].sa_option),
      at(242, 2, 1, &L.apertures[0].sa_y[0]),
      at(243, 2, 1, &L.apertures[0].sa_y[1]),
      at(244, 2, 1, &L.apertures[0].sa_y[2]),
      at(245, 2, 1, &L.apertures[0].sa_y[3]),
      at(246, 2, 1, &L.apertures[0].sa_x[0]),
      at(247, 2, 1, &L.apertures[0].sa_x[1]),
      at(248, 2, 1, &L.apertures[0].sa_x[2]),
      at(249, 2, 1, &L.apertures[0].sa_x[3]),
      at(250, 2, 1, &L.apertures[0].sa_group),
      none(235, 2, 0),
      none(235, 2, 3),
      ival(251, 2, 0, 2),
      ival(251, 1, 0, 0),
      at(252, 4, 4, &L.asph4_nominal[1]),
      at(252, 4, 3, &L.asph4_nominal[0]),
      none(252, 4, 2),
      at(252, 5, 4, &L.asph5_nominal[5]),
      none(252, 5, 6),
      at(253, 5, 7, &L.asph5_nominal[7]),
      none(253, 4, 0),
      at(254, 2, 0, &L.table.point_count),
      at(255, 2, 3, &L.abscissae[3]),
      at(256, 2, 1, &L.slopes[1]),
      none(255, 2, 4),
      none(254, 1, 0),
      ival(258, 2, 0, 5),
      at(259, 2, 0, &S[2].curvature_kind),
      at(260, 2, 0, &S[2].toric_axis),
      ival(261, 2, 0, 1),
      at(262, 2, 0, &S[2].curvature_value),
      at(263, 2, 0, &S[2].curvature_factor),
      at(264, 2, 0, &S[2].thickness_kind),
      ival(265, 2, 0, 1),
      ival(266, 2, 0, 3),
      at(267, 2, 0, &S[2].thickness_value),
      at(268, 2, 0, &S[2].thickness_factor),
      at(269, 2, 0, &S[2].aperture_kind),
      at(270, 2, 0, &S[2].ap_check),
      ival(271, 2, 0, 4),
      at(272, 2, 0, &S[2].medium_kind),
      ival(273, 2, 0, 1),
      at(274, 2, 0, &L.pfl.PFL),
      at(275, 2, 0, &L.pfl.PFM),
      none(274, 1, 0),
      at(276, 2, 0, &S[2].group_kind),
      at(277, 2, 0, &S[2].group_role),
      ival(278, 2, 0, 1),
      none(278, 1, 0),
      at(279, 0, 0, &L.drawing.leading[0]),
      at(280, 0, 0, &L.drawing.leading[1]),
      at(281, 0, 0, &L.drawing.leading[2]),
      at(282, 0, 0, &L.drawing.leading[3]),
      at(283, 0, 0, &L.drawing.values[0]),
      at(284, 0, 0, &L.drawing.values[1]),
      at(285, 0, 0, &L.drawing.values[2]),
      at(286, 0, 0, &L.drawing.values[3]),
      at(287, 0, 0, &L.drawing.values[4]),
      at(288, 0, 0, &L.drawing.values[5]),
      at(289, 0, 0, &L.drawing.values[6]),
      at(300, 0, 0, &L.drawing.after[0]),
      at(301, 0, 0, &L.drawing.after[1]),
      at(290, 0, 0, &L.drawing.after[2]),
      at(291, 0, 0, &L.drawing.after[3]),
      at(304, 0, 0, &L.drawing.after[4]),
      at(302, 0, 0, &L.drawing.flags[0]),
      at(303, 0, 0, &L.drawing.flags[1]),
      ival(305, 0, 0, 1),
      ival(306, 0, 0, 0),
      ival(307, 0, 0, 9),
      at(293, 1, 0, &L.ray_sets[1].field_y),
      at(296, 1, 0, &L.ray_sets[1].field_x),
      at(294, 1, 0, &L.ray_sets[1].pupil_first),
      at(295, 1, 0, &L.ray_sets[1].pupil_last),
      at(297, 1, 0, &L.ray_sets[1].pupil_offset),
      at(292, 0, 0, &L.ray_sets[0].rays),
      at(299, 1, 0, &L.ray_sets[1].wavelength),
      at(298, 1, 0, &L.ray_sets[1].reserved),
      none(292, 2, 0),
      at(308, 0, 0, &L.opt.damping),
      at(309, 0, 0, &L.opt.initial_damping),
      at(310, 0, 0, &L.opt.damping_scale),
      at(311, 0, 0, &L.opt.derivative_increment),
      at(312, 0, 0, &L.opt.penalty_weight),
      at(313, 0, 0, &L.opt.stop_change),
      at(320, 0, 0, &L.opt.constraint_tolerance),
      at(314, 0, 0, &L.opt.thickness_bounds[0]),
      at(315, 0, 0, &L.opt.thickness_bounds[1]),
      at(316, 0, 0, &L.opt.thickness_bounds[2]),
      at(317, 0, 0, &L.opt.thickness_bounds[3]),
      at(318, 0, 0, &L.opt.auto_steps),
      at(319, 0, 0, &L.opt.derivative_scaling),
      at(321, 0, 0, &L.opt.spare_switches[0]),
      at(322, 0, 0, &L.opt.spare_switches[1]),
      at(323, 0, 0, &L.opt.plain_sum),
      at(324, 0, 0, &opd_in_waves),
      at(325, 0, 0, &aperture_check),
      at(326, 0, 0, &cond_epxy),
      at(327, 0, 0, &ref_sphere_mode),
      at(328, 0, 0, &wide_angle_mode),
      at(329, 0, 0, &telecentric_mode),
      at(330, 0, 0, &extended_aperture_mode),
      at(331, 0, 0, &cond_htnu),
      at(332, 0, 0, &cond_tanc),
      at(333, 0, 0, &cond_grck),
      at(334, 0, 0, &cond_zrxr),
      at(335, 0, 0, &ray_aim_mode),
      at(336, 0, 0, &cond_nolc),
      at(337, 0, 0, &cond_gprt),
      at(338, 0, 0, &cond_cbk),
      at(339, 0, 0, &cond_cbk),
      at(340, 0, 0, &cond_fanr),
      at(341, 0, 0, &L.spot.grid_divisions),
      at(342, 0, 0, &L.spot.apod_size_x),
      at(343, 0, 0, &L.spot.apod_size_y),
      at(344, 0, 0, &L.spot.mtf_pv_limit),
      at(345, 0, 0, &L.spot.mtf_frequency),
      at(346, 0, 0, &extended_aperture_angle),
      at(347, 0, 0, &L.spot.polychromatic),
      at(348, 0, 0, &L.spot.apod_kind),
      at(349, 0, 0, &L.spot.apod_kind),
      at(350, 0, 0, &L.spot.sdsa),
      at(351, 0, 0, &spot_opd_pv),
      at(352, 0, 0, &spot_opd_rms),
      none(353, 0, 0),
      none(354, 0, 0),
      at(356, 2, 3, &work_matrices[0][2][3]),
      at(357, 99, 0, &work_matrices[1][99][0]),
      at(358, 0, 99, &work_matrices[2][0][99]),
      none(356, 100, 0),
      none(358, 0, -1),
      ival(359, 1, 0, 4),
      ival(360, 1, 0, 2),
      ival(361, 1, 0, 3),
      at(362, 1, 0, &L.vars[1].value),
      at(363, 1, 0, &L.vars[1].lower_bound),
      at(364, 1, 0, &L.vars[1].upper_bound),
      at(365, 1, 0, &L.vars[1].damping_weight),
      at(366, 1, 0, &L.vars[1].step),
      none(359, 2, 0),
      none(366, -1, 0),
      none(-1, 0, 0),
      none(368, 0, 0),
  };
  std::set<int> covered;
  for (const fixed_row& row : fixed_rows) {
    for (int code = row.first; code <= row.last; ++code) covered.insert(code);
  }
  for (const item_case& c : cases) {
    covered.insert(c.code);
    SCOPED_TRACE("item " + std::to_string(c.code) + " [" + std::to_string(c.a) + "][" + std::to_string(c.b) + "]");
    void* p = lens_item_address(c.code, c.a, c.b);
    switch (c.kind) {
      case at_address: EXPECT_EQ(p, c.address); break;
      case no_address: EXPECT_EQ(p, nullptr); break;
      case int_value:
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(*static_cast<std::int32_t*>(p), c.value);
        break;
      case double_value:
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(*static_cast<double*>(p), c.value);
        break;
    }
  }
  for (int code = 0; code < ccl_app_variable_count; ++code)
    EXPECT_TRUE(covered.count(code)) << "item " << code << " untested";
}

TEST_F(ItemTable, MissingConditionRecordsGiveNoAddress) {
  drawing_conditions = nullptr;
  opt_conditions = nullptr;
  spot_settings = nullptr;
  variables = nullptr;
  for (int code : {279, 289, 292, 300, 302, 308, 323, 341, 347, 350, 351, 352, 359, 366}) {
    EXPECT_EQ(lens_item_address(code, 0, 0), nullptr) << code;
  }
  for (int code : {305, 306, 307}) EXPECT_EQ(*static_cast<std::int32_t*>(lens_item_address(code, 0, 0)), 0);
}

TEST_F(ItemTable, DecentreItemsNeedAPlainDecentreType) {
  lens_.coord.DT = -2;
  for (int code : {134, 145, 146, 147, 148, 149, 150}) EXPECT_EQ(lens_item_address(code, 2, 0), nullptr) << code;
  for (int code : {153, 154, 155, 156}) EXPECT_NE(lens_item_address(code, 2, 0), nullptr) << code;
  lens_.coord.DT = -1;
  EXPECT_EQ(lens_item_address(134, 2, 0), &lens_.coord.DT);
}

TEST_F(ItemTable, DimensionsFollowTheLens) {
  const ccl_app_variable* rows = ccl_app_variables;
  EXPECT_EQ(rows[item_CV].dim1, 6);          // surfaces 0 to 5
  EXPECT_EQ(rows[item_wavelength].dim1, 4);  // three wavelengths + 1
  EXPECT_EQ(rows[item_index].dim2, 4);
  EXPECT_EQ(rows[item_sa_x1].dim2, 3);                 // two entries + 1
  EXPECT_EQ(rows[item_asphere_coefficient].dim2, 66);  // the minimum stands
  EXPECT_EQ(rows[item_table_abscissa].dim2, 5);        // four points: the minimum stands
  EXPECT_EQ(rows[item_grin_numerator_1].dim1, 6);
  EXPECT_EQ(rows[item_grin_numerator_1].dim2, 12);  // the radial gradient's 12
  EXPECT_EQ(rows[item_drawing_ray_set_first].dim1, 2);
  EXPECT_EQ(rows[item_surface_flags].dim1, 5);
  EXPECT_EQ(rows[item_work_matrix_2].dim1, 100);
  EXPECT_EQ(rows[item_work_matrix_2].dim2, 100);
  EXPECT_EQ(rows[item_lens_unit_mm].dim1, 0);

  double big[70] = {};
  asphere_record wide{70, 70, 0, 1, 0, big, big};
  surface_array[1].asphere_record = &wide;
  lens_.table.point_count = 4;
  image_surface = 3;
  num_wavelengths = 2;
  drawing_conditions = nullptr;
  update_item_dimensions();
  EXPECT_EQ(rows[item_asphere_coefficient].dim2, 70);
  EXPECT_EQ(rows[item_CV].dim1, 4);
  EXPECT_EQ(rows[item_weight].dim1, 3);
  EXPECT_EQ(rows[item_drawing_ray_set_first].dim1, 0);
  EXPECT_EQ(update_variable_item_dimensions(), 2);
  EXPECT_EQ(rows[item_variable_value_366].dim1, 2);
}

TEST_F(ItemTable, ToleranceDefaultsApplyWhereNoValueIsSet) {
  std::memset(lens_.tol.status, 0, sizeof lens_.tol.status);
  surface_array[2].AP = 20;  // 40 mm across: the third diameter class
  tilt_tolerance_units = 3;  // seconds of arc
  const double* tlt = static_cast<double*>(lens_item_address(item_TLT, 2, 0));
  ASSERT_NE(tlt, nullptr);
  EXPECT_EQ(*tlt, 10 * 60);  // 10 arc minutes
  tilt_tolerance_units = 1;
  EXPECT_NEAR(*static_cast<double*>(lens_item_address(item_TBT, 2, 0)), 10.0 / 60 * std::numbers::pi / 180, 1e-15);
  EXPECT_EQ(*static_cast<double*>(lens_item_address(item_RNT, 2, 0)), 0.001);  // glass behind: index 1.6
  EXPECT_EQ(*static_cast<double*>(lens_item_address(item_VNT, 2, 0)), 0.8);
  EXPECT_EQ(lens_item_address(item_RNT, 3, 0), nullptr);  // air behind surface 3
  EXPECT_EQ(lens_item_address(item_TLT, 5, 0), nullptr);  // the image surface takes no default
  EXPECT_EQ(lens_item_address(item_RDT, 3, 0), nullptr);  // no tolerance record
  EXPECT_EQ(lens_item_address(item_RDT, 2, 0), &lens_.tol.value[tol_RDT]);
  // A surface with no optical effect gets no tilt default.
  EXPECT_EQ(lens_item_address(item_TLT, 3, 0) == nullptr, surface_is_dummy(surface_array[3], 3) == 1);
}
