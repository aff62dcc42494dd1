// The surface record and the special-data records that hang from it.
#pragma once

#include <cstdint>

using byte_t = std::uint8_t;

// Decentre, tilt and return-of-coordinates data; one layout serves a surface's own
// placement (coordinate_record), its return (return_record) and its global reference
// (global_ref_record).
struct decentre_tilt_record {
  double DCX, DCY, DCZ;  // decentre
  double TLA, TLB, TLC;  // tilts in degrees
  double TOX, TOY, TOZ;  // tilt-offset point
  double tilt_offset_shift[3];
  double rotation[9];        // column by column: (row r, column c) at 3c + r
  std::int32_t DT;           // >0 decentre then tilt, <0 tilt then decentre, 0 rotation only
  std::int16_t ref_surface;  // surface an RCO, GC or decentre pickup refers to
  std::int16_t pickup_kind;  // -1 negated pickup
  byte_t rotation_kind;      // 0 identity, 1 about x only, 2 general
  byte_t BCR;
  byte_t tilt_offset_active;
};

// Aspheric or polynomial surface data.
struct asphere_record {
  std::int16_t working_count;  // coefficients in the working set
  std::int16_t nominal_count;  // coefficients given
  std::int16_t base_kind;      // kind followed by a kind-101 record that has coefficients
  byte_t asphere_kind;         // asphere_kind_* below
  byte_t changed;              // set when the nominal coefficients change
  double* working;             // coefficients used by the sag
  double* nominal;             // coefficients as entered
};

enum asphere_kind_code : int {
  asphere_standard = 0,              // AD AE AF AG
  asphere_symmetric_general = 1,     // ASR
  asphere_asymmetric_general = 2,    // ASX
  asphere_iso_symmetric = 3,         // ISR
  asphere_iso_x_toric = 4,           // TRX
  asphere_iso_y_toric = 5,           // TRY
  asphere_biconic = 6,               // BIC
  asphere_anamorphic = 7,            // AAS
  asphere_symmetric_cone = 8,        // CNR
  asphere_asymmetric_cone = 9,       // CNX
  asphere_zernike_symmetric = 10,    // ZSR
  asphere_zernike_asymmetric = 11,   // ZSX
  asphere_all_orders = 12,           // ARA
  asphere_absolute_asymmetric = 13,  // AXA
  asphere_special = 101,
};

// Diffractive (phase) surface data.
struct diffractive_record {
  std::int16_t working_count;
  std::int16_t nominal_count;
  std::int16_t doe_pickup_source;  // surface whose diffractive data are picked up; 0 none
  byte_t doe_kind;                 // 0 DFR, 1 DFX, 2 DRA, 3 DXA, 4 ZRR, 5 ZRX, 6 polynomial
  byte_t changed;
  byte_t doe_option;             // ZRT
  byte_t use_design_wavelength;  // ZRW
  char* doe_label;
  double DWV;  // design wavelength, micrometres
  double* working;
  double* nominal;  // DF
};

// Two-point hologram.
struct hologram_record {
  byte_t HV1, HV2;   // 0 negates the term of that source point
  std::int32_t HOR;  // hologram order
  double HWV;        // construction wavelength, micrometres
  double HX1, HY1, HZ1;
  double HX2, HY2, HZ2;
};

// Gradient-index medium after the surface.
struct grin_record {
  byte_t kind;  // 1 ARG .. 13 GRM
  std::int32_t coefficient_count;
  double step;                    // DTH, the Runge-Kutta step
  double x_weight, y_weight;      // kind 3
  double sine_a, sine_b, sine_c;  // kind 8
  double taper_t1, taper_t2;      // kind 9
  double axial_scale;             // GMZ, kinds 11 and 13
  double axial_offset;            // GOZ
  double reference_wavelength;    // GWV, micrometres
  std::int16_t numerator_terms;   // kind 13 term counts (GDS)
  std::int16_t denominator_terms;
  double* coefficients[8];   // per wavelength (NR1..NR4, NZ1..NZ4) or per power (kind 13)
  double* slot_wavelengths;  // the wavelength each coefficient slot belongs to; -1 unused
  double* polynomial;        // 28 doubles (GNZ, GRA .. GRD)
  char* user_function;       // kinds 7 and 12
};

// Tolerances of one surface by tolerance kind, each with a status byte (1 = set).
enum tolerance_kind : int {
  tol_THT,
  tol_DCT,
  tol_SPT,
  tol_IRT,
  tol_RDT,
  tol_RNT,
  tol_TLT,
  tol_CCT,
  tol_DZT,
  tol_VNT,
  tol_DXT,
  tol_TBT,
  tol_TCT,
  tol_CDX,
  tol_CDY,
  tol_CCA,
  tol_CCB,
  tol_CAA,
  tol_CAB,
  tolerance_kind_count
};
struct surface_tolerances {
  double value[tolerance_kind_count];
  byte_t status[tolerance_kind_count];
};

// Table (spline) surface: heights, slopes dZ/dh, second derivatives and sags.
struct table_data_record {
  double* abscissae;
  double* slopes;
  double* curvatures;
  double* sags;
  std::int32_t point_count;
  byte_t table_changed;
  byte_t table_kind;  // 14 = spline
};

// Ideal (perfect) lens.
struct perfect_lens_record {
  double PFL;  // focal length
  double PFM;  // magnification
};

// One special aperture (hole, obscuration or clear aperture) of a surface. The setup
// writes this record (pickups, orientation), so its order is the one kept here: four x
// values, four y values, then the rotation. The extents of an ellipse or rectangle are
// the first two values (AX1, AX2 and AY1, AY2); a triangle or quadrilateral has its
// vertices at (sa_x[i], sa_y[i]) in order (AVX1 .. AVX4, AVY1 .. AVY4).
struct special_aperture {
  double sa_x[4];
  double sa_y[4];
  double sa_rotation;            // AAN, degrees
  std::int16_t sa_source;        // surface this entry is picked up from; 0 none
  byte_t sa_kind;                // ATP shape: 0/1 ellipse, 2 rectangle, 3 triangle, 4 quadrilateral
  byte_t sa_option;              // AAC action: 1 hole, 2 obscuration, 4 clear aperture
  byte_t sa_turn;                // sign of the polygon edge test
  std::int16_t sa_group;         // AGN group number; 0 the first group
  std::int16_t sa_source_index;  // entry index in the source surface; -1 none
};

// Records whose full layout belongs to the subsystems that edit them; only the fields the
// lens database reads are fixed here, at their places.
struct extra_record {  // user-defined surface
  std::int16_t count;
  byte_t non_plain;  // 1 makes the lens not plain
};
struct aux_record {  // eikonal surface
  std::int16_t header[2];
  std::int16_t count;
};
struct aux_record2 {  // lens array
  std::int32_t header[7];
  std::int32_t count;
};
struct element_drawing_record;  // element drawing (ELMTTL, ELMMED, ELMSF1-4)

// A small mesh drawn with its surface (a mount, a baffle): vertices in lens units, each on
// the surface surface_offset places after the owner (-1 a free slot), and faces of up to
// four 1-based vertex numbers (a first number of 0 marks an empty face). One block holds
// the record and both arrays.
struct polygon_vertex {
  double x, y, z;
  std::int32_t surface_offset;
};
struct polygon_face {
  std::int16_t vertex[4];
};
struct drawing_polygon_record {
  std::int32_t vertex_count;
  std::int32_t face_count;
  polygon_vertex* vertices;
  polygon_face* faces;
};

struct surface_record {
  double CV;                // curvature, 1/lens units
  double CC;                // conic constant
  double CVX;               // x curvature of toric, cylindrical and biconic surfaces
  double CCX;               // x conic constant
  double curvature_value;   // curvature solve target or pickup offset
  double curvature_factor;  // curvature pickup factor; 1 when none
  double TH;                // axial thickness to the next surface
  double thickness_value;   // thickness solve target, pickup offset or ET edge height
  double thickness_factor;  // thickness pickup factor; 1 when none
  double edge_thickness;    // ET solve; 0 when none
  double AP;                // aperture radius
  double TCE;               // expansion of the medium after the surface, 1e-7/K
  double axial_height;
  double axial_slope;
  double chief_height;
  double chief_slope;
  double vertex_z;  // axial vertex position of the paraxial trace
  double GSP;       // grating line spacing; 0 none
  double grating_aux;
  double FCV;                           // Fresnel carrier curvature
  double FCC;                           // Fresnel carrier conic
  double global_frame[12];              // 3 rows of (rotation row, position)
  char* note;                           // NOT, owned
  void* note_aux;                       // second owned pointer of the note pair
  double* index_after;                  // per wavelength, borrowed
  double* index_before;                 // per wavelength, borrowed
  double* model_coefficients;           // borrowed
  double* catalog_transmission;         // per wavelength, borrowed
  double* TN5;                          // per wavelength, owned
  double* transmission_before;          // borrowed
  special_aperture* special_apertures;  // special_aperture_count entries
  struct asphere_record* asphere_record;
  struct diffractive_record* diffractive_record;
  struct hologram_record* hologram_record;
  decentre_tilt_record* coordinate_record;
  struct extra_record* extra_record;  // user-defined surface
  struct grin_record* grin_record;
  surface_tolerances* tolerance_record;
  element_drawing_record* element_record;
  struct aux_record* aux_record;            // eikonal surface
  decentre_tilt_record* return_record;      // RCO
  decentre_tilt_record* global_ref_record;  // GC
  struct aux_record2* aux_record2;          // lens array
  void* aux_pointer;
  drawing_polygon_record* drawing_polygon;
  table_data_record* table_data;
  struct perfect_lens_record* perfect_lens_record;
  void* further_pointers[3];  // coating, polarization, deformation data
  void* extra_pointer;        // set: the surface breaks the symmetries
  void* last_pointer;
  std::int32_t DOR;  // diffraction order (GOR without a diffractive record)
  std::int32_t diffraction_aux;
  std::int32_t SKP;           // surface the trace jumps to after this one; 0 none
  std::int16_t surface_type;  // shape class set by the setup
  std::int16_t glass_source;
  std::int16_t curvature_source;
  std::int16_t thickness_source;
  std::int16_t thickness_source2;
  std::int16_t special_aperture_count;
  std::int16_t aperture_source;
  std::int16_t LDP;  // lens-drawing partner / pen
  byte_t BEN;        // bend
  byte_t medium_kind;
  byte_t medium_kind_before;
  byte_t curvature_kind;
  byte_t toric_axis;  // 0 none, 1 y profile, 2 x profile
  byte_t thickness_kind;
  byte_t aperture_kind;  // 0 solved, 1 given, 2 pickup, 7 given and held
  byte_t special_flag;   // 1 first, 2 last surface of a lens-array span
  byte_t group_kind;
  byte_t group_role;  // 1 first, 2 member, 3 last
  byte_t group_flag;
  byte_t ap_check;
  byte_t global_rotated;
  byte_t FRN;
  byte_t ASI;
  byte_t TIR;
  byte_t ROD;
  byte_t DRW;  // 0 AUT, 1 OFF, 2 AP, 3 ON
  byte_t group_count_a_on;
  byte_t group_byte_a;
  byte_t group_count_b_on;
  byte_t group_byte_b;
  std::int8_t group_count_a;
  std::int8_t group_count_b;
  byte_t group_extra[3];
  byte_t curvature_variable;
  byte_t thickness_variable;
  byte_t variable_bits;
  byte_t air_flag;
  byte_t marker_bytes[4];
  char glass_name[11];  // 10 characters blank-padded, then a terminator
  char group_name[12];  // 11 characters blank-padded, then a terminator
};

// Codes of surface_record::medium_kind.
enum medium_kind_code : int {
  medium_table_unresolved = 0,
  medium_air = 1,
  medium_catalog_glass = 2,
  medium_model_glass = 3,
  medium_reflect = 4,
  medium_glass_pickup = 5,
  medium_table_resolved = 6,
  medium_model_glass_alt = 7,
  medium_without_row = 8,
  medium_catalog_fixed = 9,
  medium_air_fixed = 10,
  medium_tolerance = 20,
};
