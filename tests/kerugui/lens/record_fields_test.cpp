// Compile-time check that the records carry every field name the other subsystems use.
#include <cstdint>
#include <type_traits>

#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "lens/surface_record.h"

template <typename T>
concept has_surface_fields = requires(T r) {
  r.CV;
  r.CC;
  r.CVX;
  r.CCX;
  r.curvature_value;
  r.curvature_factor;
  r.TH;
  r.thickness_value;
  r.thickness_factor;
  r.edge_thickness;
  r.AP;
  r.TCE;
  r.axial_height;
  r.axial_slope;
  r.chief_height;
  r.chief_slope;
  r.vertex_z;
  r.GSP;
  r.grating_aux;
  r.FCV;
  r.FCC;
  r.global_frame;
  r.note;
  r.note_aux;
  r.index_after;
  r.index_before;
  r.model_coefficients;
  r.catalog_transmission;
  r.TN5;
  r.transmission_before;
  r.special_apertures;
  r.asphere_record;
  r.diffractive_record;
  r.hologram_record;
  r.coordinate_record;
  r.extra_record;
  r.grin_record;
  r.tolerance_record;
  r.element_record;
  r.aux_record;
  r.return_record;
  r.global_ref_record;
  r.aux_record2;
  r.aux_pointer;
  r.drawing_polygon;
  r.table_data;
  r.perfect_lens_record;
  r.extra_pointer;
  r.DOR;
  r.diffraction_aux;
  r.SKP;
  r.surface_type;
  r.glass_source;
  r.curvature_source;
  r.thickness_source;
  r.thickness_source2;
  r.special_aperture_count;
  r.aperture_source;
  r.LDP;
  r.BEN;
  r.medium_kind;
  r.medium_kind_before;
  r.curvature_kind;
  r.toric_axis;
  r.thickness_kind;
  r.aperture_kind;
  r.special_flag;
  r.group_kind;
  r.group_role;
  r.group_flag;
  r.ap_check;
  r.global_rotated;
  r.FRN;
  r.ASI;
  r.TIR;
  r.ROD;
  r.DRW;
  r.group_count_a_on;
  r.group_count_b_on;
  r.group_count_a;
  r.group_count_b;
  r.curvature_variable;
  r.thickness_variable;
  r.variable_bits;
  r.air_flag;
  r.glass_name;
  r.group_name;
};
static_assert(has_surface_fields<surface_record>);

template <typename T>
concept has_special_aperture_fields = requires(T e) {
  e.sa_x;
  e.sa_y;
  e.sa_rotation;
  e.sa_source;
  e.sa_kind;
  e.sa_option;
  e.sa_turn;
  e.sa_group;
  e.sa_source_index;
};
static_assert(has_special_aperture_fields<special_aperture>);

template <typename T>
concept has_decentre_fields = requires(T d) {
  d.DCX;
  d.DCY;
  d.DCZ;
  d.TLA;
  d.TLB;
  d.TLC;
  d.TOX;
  d.TOY;
  d.TOZ;
  d.tilt_offset_shift;
  d.rotation;
  d.DT;
  d.ref_surface;
  d.pickup_kind;
  d.rotation_kind;
  d.BCR;
  d.tilt_offset_active;
};
static_assert(has_decentre_fields<decentre_tilt_record>);

template <typename A, typename D, typename H, typename G, typename T, typename P>
concept has_special_data_fields = requires(A a, D d, H h, G g, T t, P p) {
  a.working_count;
  a.nominal_count;
  a.base_kind;
  a.asphere_kind;
  a.changed;
  a.working;
  a.nominal;
  d.working_count;
  d.nominal_count;
  d.doe_pickup_source;
  d.doe_kind;
  d.changed;
  d.doe_option;
  d.use_design_wavelength;
  d.doe_label;
  d.DWV;
  d.working;
  d.nominal;
  h.HV1;
  h.HV2;
  h.HOR;
  h.HWV;
  h.HX1;
  h.HY1;
  h.HZ1;
  h.HX2;
  h.HY2;
  h.HZ2;
  g.kind;
  g.coefficient_count;
  g.step;
  g.axial_scale;
  g.axial_offset;
  g.reference_wavelength;
  g.coefficients;
  g.polynomial;
  t.abscissae;
  t.slopes;
  t.curvatures;
  t.sags;
  t.point_count;
  t.table_changed;
  t.table_kind;
  p.PFL;
  p.PFM;
};
static_assert(has_special_data_fields<asphere_record, diffractive_record, hologram_record, grin_record,
                                      table_data_record, perfect_lens_record>);

// The field types the ray trace and the lens files rely on.
static_assert(std::is_same_v<decltype(surface_record::CV), double>);
static_assert(std::is_same_v<decltype(surface_record::SKP), std::int32_t>);
static_assert(std::is_same_v<decltype(surface_record::surface_type), std::int16_t>);
static_assert(std::is_same_v<decltype(surface_record::special_aperture_count), std::int16_t>);
static_assert(std::is_same_v<decltype(surface_record::medium_kind), std::uint8_t>);
static_assert(std::is_same_v<decltype(surface_record::group_count_a), std::int8_t>);
static_assert(sizeof(surface_record::glass_name) == 11 && sizeof(surface_record::group_name) == 12);
static_assert(sizeof(decentre_tilt_record::rotation) == 9 * sizeof(double));
static_assert(sizeof(lens_title) == 33 && sizeof(lens_designer) == 11 && sizeof(system_notes) == 10 * 81);
