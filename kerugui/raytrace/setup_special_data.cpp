// Special data of the surfaces in the form the sag and the trace use: curvature pickups
// of whole shapes, picked-up diffractive data, working coefficients, spline tables,
// special apertures, shape classes and the lens-wide symmetry flags.
#include <cmath>
#include <cstring>

#include "lens/lens.h"
#include "raytrace/lens_setup.h"
#include "raytrace/setup_passes.h"

using namespace lens_setup_detail;

namespace {

constexpr int spline_table = 14;

// The lens-wide flags a step may clear; the steps run ahead of a surface's turn leave
// them alone.
struct flag_sink {
  bool live;
  void no_pupil_symmetry() const {
    if (live) pupil_symmetry = 0;
  }
  void no_rotational_symmetry() const {
    if (live) rotational_symmetry = 0;
  }
  void no_symmetry() const {
    no_pupil_symmetry();
    no_rotational_symmetry();
  }
  void no_differentials() const {
    if (live) differentials_allowed = 0;
  }
};

void shape_class(surface_record& rec) { rec.surface_type = rec.CC != 0 ? 4 : (std::fabs(rec.CV) > tiny ? 1 : 0); }

int diffractive_pickup(surface_record& rec) {
  diffractive_record* d = rec.diffractive_record;
  const int p = d->doe_pickup_source;
  if (p < 1 || p > image_surface) return 0;
  const surface_record& source = surface_array[p];
  const diffractive_record* from = source.diffractive_record;
  if (!from) return 0;
  if (d->doe_kind != from->doe_kind || d->nominal_count != from->nominal_count) {
    diffractive_record* fresh = alloc_diffractive_record(from->working_count, from->nominal_count, from->doe_label);
    free_special_record(d);
    rec.diffractive_record = fresh;
    if (!fresh) return msg_pickup_no_memory;
    fresh->doe_kind = from->doe_kind;
    fresh->doe_option = from->doe_option;
    fresh->use_design_wavelength = from->use_design_wavelength;
    fresh->doe_pickup_source = static_cast<std::int16_t>(p);
    d = fresh;
  }
  for (int k = 0; k < from->nominal_count; ++k) d->nominal[k] = from->nominal[k];
  d->DWV = from->DWV;
  rec.diffraction_aux = source.diffraction_aux;
  rec.grating_aux = source.grating_aux;
  d->changed = 1;
  return 0;
}

int diffractive_steps(surface_record& rec, const flag_sink& flags) {
  if (!rec.diffractive_record) return 0;
  const int status = diffractive_pickup(rec);
  diffractive_record* d = rec.diffractive_record;
  if (!d) return status;
  const int kind = d->doe_kind;
  if (kind == 1 || kind == 3 || kind == 5 || kind == 6) flags.no_symmetry();
  if (d->changed || kind == 4 || kind == 5) copy_doe_coefficients(rec);
  flags.no_differentials();
  return status;
}

void asphere_steps(surface_record& rec, const flag_sink& flags) {
  asphere_record* a = rec.asphere_record;
  if (!a) return;
  const int kind = a->asphere_kind;
  if (kind == 2 || kind == 11 || kind == 13 || kind == asphere_special) flags.no_symmetry();
  if (a->changed || kind == 10 || kind == 11) copy_asphere_coefficients(*a, rec);
  if ((kind >= 6 && kind <= 9) || kind == asphere_special) {
    rec.surface_type = 8;
    rec.toric_axis = 0;
    if (kind != 8) flags.no_rotational_symmetry();
  } else {
    rec.surface_type = 5;
    if (kind == 4) rec.toric_axis = 2;
    if (kind == 5) rec.toric_axis = 1;
  }
  flags.no_differentials();
}

int table_steps(surface_record& rec, const flag_sink& flags) {
  table_data_record* t = rec.table_data;
  if (!t) return 0;
  flags.no_differentials();
  const int check = table_data_check(*t);
  if (check == 1) return 0;
  if (check != 0) return check;
  int status = 0;
  const bool stale_curvature = t->table_kind == spline_table && std::fabs(t->curvatures[0] - rec.CV) > tiny;
  if (t->table_changed || stale_curvature) {
    if (t->table_kind == spline_table) t->curvatures[0] = rec.CV;
    status = table_data_build(*t);
    if (status == 0) {
      rec.toric_axis = 0;
      rec.CVX = 0;
    }
  }
  rec.surface_type = 9;
  return status;
}

void toric_steps(surface_record& rec, const flag_sink& flags) {
  if (rec.toric_axis == 0) return;
  const bool cylinder = (rec.toric_axis == 1 && rec.CVX == 0) || (rec.toric_axis == 2 && rec.CV == 0);
  rec.surface_type = cylinder ? 3 : 6;
  flags.no_rotational_symmetry();
  flags.no_differentials();
}

void special_aperture_steps(surface_record& rec, const flag_sink& flags) {
  for (int k = 0; k < rec.special_aperture_count && rec.special_apertures; ++k) {
    special_aperture& a = rec.special_apertures[k];
    if (a.sa_source >= 1 && a.sa_source <= image_surface && a.sa_source_index >= 0) {
      const surface_record& source = surface_array[a.sa_source];
      if (a.sa_source_index >= source.special_aperture_count || !source.special_apertures) {
        a.sa_source = 0;
        a.sa_source_index = -1;
      } else {
        const special_aperture& from = source.special_apertures[a.sa_source_index];
        std::memcpy(a.sa_x, from.sa_x, sizeof a.sa_x);
        std::memcpy(a.sa_y, from.sa_y, sizeof a.sa_y);
        a.sa_rotation = from.sa_rotation;
        a.sa_kind = from.sa_kind;
        a.sa_option = from.sa_option;
      }
    }
    if (a.sa_kind == 4) {
      flags.no_symmetry();
    } else if (a.sa_kind == 3) {
      flags.no_rotational_symmetry();
      if (!(a.sa_y[1] == 0 && std::fabs(a.sa_y[0] + a.sa_y[2]) <= tiny)) flags.no_pupil_symmetry();
    } else if (std::fabs(a.sa_y[0] + a.sa_y[1]) > tiny || a.sa_rotation != 0) {
      flags.no_symmetry();
    }
    if (a.sa_kind < 3) {
      a.sa_turn = 0;
    } else {
      const double turn =
          (a.sa_x[1] - a.sa_x[0]) * (a.sa_y[2] - a.sa_y[0]) - (a.sa_y[1] - a.sa_y[0]) * (a.sa_x[2] - a.sa_x[0]);
      a.sa_turn = turn > 0 ? 1 : 0;
    }
  }
}

void other_record_steps(const surface_record& rec, const flag_sink& flags) {
  if (rec.extra_record || rec.aux_record || rec.extra_pointer) flags.no_symmetry();
  if (const hologram_record* h = rec.hologram_record) {
    if (std::fabs(h->HX1) > tiny || std::fabs(h->HX2) > tiny) flags.no_symmetry();
    if (std::fabs(h->HY1) > tiny || std::fabs(h->HY2) > tiny) flags.no_rotational_symmetry();
  }
  if (const grin_record* g = rec.grin_record) {
    if (g->kind == 7 || g->kind == 12) flags.no_symmetry();
    if (g->kind == 3) flags.no_rotational_symmetry();
  }
  if (rec.aux_record2 && rec.aux_record2->header[6] == 2) flags.no_pupil_symmetry();
  if (rec.GSP != 0 || rec.special_flag) flags.no_rotational_symmetry();
  if (rec.hologram_record || rec.extra_record || rec.grin_record || rec.DOR != 0 || rec.FRN || rec.ROD ||
      rec.group_kind == 1 || rec.special_flag || rec.aux_record || rec.perfect_lens_record || rec.extra_pointer) {
    flags.no_differentials();
  }
}

}  // namespace

namespace lens_setup_detail {

int surface_special_data(int s, unsigned steps) {
  surface_record& rec = surface_array[s];
  const flag_sink flags{(steps & step_lens_flags) != 0};
  int status = 0;
  if (steps & step_shape_class) shape_class(rec);
  if (steps & step_diffractive) status = diffractive_steps(rec, flags);
  if (steps & step_asphere) asphere_steps(rec, flags);
  if (steps & step_table) {
    const int table_status = table_steps(rec, flags);
    if (status == 0) status = table_status;
  }
  if (steps & step_toric) toric_steps(rec, flags);
  if (steps & step_special_apertures) special_aperture_steps(rec, flags);
  if (steps & step_other_records) other_record_steps(rec, flags);
  return status;
}

void incremental_special_data() {
  for (int s = setup_surface + 2; s <= image_surface; ++s) surface_special_data(s, incremental_steps);
}

}  // namespace lens_setup_detail

int table_data_check(const table_data_record& table) {
  if (table.table_kind != spline_table) return 0;
  const int n = table.point_count;
  if (n <= 1) return n == 1 ? 1 : 0;
  int flat = 0;
  for (int i = 0; i + 1 < n; ++i)
    if (std::fabs(table.abscissae[i + 1] - table.abscissae[i]) < tiny) ++flat;
  if (flat == n - 1) return 1;
  for (int j = 1; j < n; ++j)
    if (table.abscissae[j] - table.abscissae[j - 1] <= 0) return msg_table_not_increasing;
  return 0;
}

int table_data_build(table_data_record& table) {
  if (table.table_kind == spline_table) {
    const double* x = table.abscissae;
    const double* slope = table.slopes;
    double* c = table.curvatures;
    double* sag = table.sags;
    sag[0] = 0;
    for (int i = 1; i < table.point_count; ++i) {
      const double d = x[i] - x[i - 1];
      if (d <= 0) return msg_table_not_increasing;
      c[i] = 2 * (slope[i] - slope[i - 1]) / d - c[i - 1];
      sag[i] = sag[i - 1] + d * (slope[i] - (2 * c[i] + c[i - 1]) * d / 6);
    }
  }
  table.table_changed = 0;
  return 0;
}

int surface_pickup_curvature(const surface_record& source, surface_record& target) {
  const bool negated = target.curvature_kind == 2;
  const double sign = negated ? -1.0 : 1.0;
  target.CC = source.CC;
  target.toric_axis = source.toric_axis;
  target.CCX = source.CCX;
  target.CV = negated ? (target.curvature_value - source.CV) * target.curvature_factor
                      : (source.CV + target.curvature_value) * target.curvature_factor;
  if (source.toric_axis != 0 || source.surface_type == 8) target.CVX = sign * source.CVX;

  if (const asphere_record* from = source.asphere_record) {
    asphere_record* to = target.asphere_record;
    if (!to || to->asphere_kind != from->asphere_kind || to->nominal_count != from->nominal_count) {
      free_special_record(to);
      to = target.asphere_record = alloc_asphere_record(from->working_count, from->nominal_count);
      if (!to) {
        target.curvature_kind = 0;
        return msg_pickup_no_memory;
      }
      to->asphere_kind = from->asphere_kind;
      to->base_kind = from->base_kind;
    }
    for (int k = 0; k < from->nominal_count; ++k) to->nominal[k] = sign * from->nominal[k];
    to->changed = 1;
  } else if (target.asphere_record && target.asphere_record->asphere_kind == asphere_special) {
    free_special_record(target.asphere_record);
    target.asphere_record = nullptr;
  }

  if (const table_data_record* from = source.table_data) {
    table_data_record* to = target.table_data;
    if (to && to->point_count == from->point_count) {
      if (from->table_kind == spline_table) to->table_kind = spline_table;
    } else {
      free_special_record(to);
      to = target.table_data = clone_table_data(from->point_count);
      if (!to) return msg_pickup_no_memory;
    }
    if (to->table_kind == spline_table) {
      for (int i = 0; i < from->point_count; ++i) {
        to->abscissae[i] = from->abscissae[i];
        to->slopes[i] = sign * from->slopes[i];
      }
      to->point_count = from->point_count;
      to->table_changed = 1;
    }
  }
  return 0;
}
