// The surface table of the batch kernel: what each surface of the lens asks of a step, and
// whether the kernel can take that step. Built from the surface records and kept while
// they, and the asphere records they point to, stay as they were, byte for byte.
#include <cstring>
#include <vector>

#include "raytrace/ray_batch_lanes.h"
#include "raytrace/ray_internal.h"

namespace {

std::vector<batch_surface> table_surfaces;
std::vector<unsigned char> built_from;       // the records the table describes
std::vector<asphere_record> built_aspheres;  // theirs, by surface (zeros without one)
const surface_record* built_array = nullptr;
int built_image = -1;

// An even asphere the kernel evaluates as the sag does: a rotationally symmetric shape class
// with conic and an even series in r^2.
bool even_asphere(const surface_record& s) {
  const asphere_record& a = *s.asphere_record;
  const bool shape = s.surface_type == 2 || s.surface_type == 4 || s.surface_type == 5 || s.surface_type == 7;
  const bool series = a.asphere_kind == asphere_standard || a.asphere_kind == asphere_symmetric_general ||
                      a.asphere_kind == asphere_zernike_symmetric;
  return shape && series;
}

// No frame change, special shape, special aperture or interaction other than refraction and
// reflection: the surface is met in closed form or by the even asphere's iteration.
bool plain_surface(const surface_record& s) {
  return s.coordinate_record == nullptr && s.global_ref_record == nullptr && s.grin_record == nullptr && s.GSP == 0.0 &&
         s.diffractive_record == nullptr && s.hologram_record == nullptr && s.perfect_lens_record == nullptr &&
         s.table_data == nullptr && s.extra_record == nullptr && s.special_aperture_count <= 0 && s.toric_axis == 0 &&
         s.surface_type != 8 && !s.FRN && !s.TIR && !s.ROD && (s.asphere_record == nullptr || even_asphere(s));
}

batch_surface describe(int i) {
  const surface_record& s = surface_array[i];
  batch_surface b{};
  b.c = s.CV;
  b.k = s.CC != 0.0 ? s.CC * s.CV : 0.0;
  b.th = s.TH;
  const double r = 1.000001 * s.AP;
  b.aperture2 = r * r;
  b.ap_check = s.ap_check != 0;
  b.root_flip = s.ASI != 0;
  b.mirror = s.medium_kind == medium_reflect;
  b.index_after = s.index_after;
  b.transmission_after = ray_detail::medium_after(s);
  b.shape = s.asphere_record != nullptr ? batch_asphere : s.CV != 0.0 ? batch_quadric : batch_plane;
  if (b.shape == batch_asphere) {
    b.sag_cv = s.CV;
    b.sag_cc = s.CC;
    b.sag_conic_factor = (1.0 + s.CC) * s.CV * s.CV;
    const asphere_record& a = *s.asphere_record;
    b.series = a.working;
    b.series_count = a.working != nullptr && a.working_count >= 1 ? a.working_count : 0;
  }
  // Nothing steps to the object surface. The transfer out of the previous surface must be
  // a plain shift along z (there is none to surface 1), and no skip link may lead on from
  // this one.
  if (i == 0) return b;
  const surface_record& before = surface_array[i - 1];
  const bool leaves_plainly = i == 1 || (before.return_record == nullptr && !before.BEN);
  b.steppable = plain_surface(s) && leaves_plainly && !(s.SKP > i);
  return b;
}

asphere_record asphere_of(const surface_record& s) {
  asphere_record a;
  std::memset(&a, 0, sizeof a);
  if (s.asphere_record != nullptr) std::memcpy(&a, s.asphere_record, sizeof a);
  return a;
}

bool aspheres_as_built() {
  for (int i = 0; i <= image_surface; ++i) {
    if (surface_array[i].asphere_record == nullptr) continue;
    const asphere_record a = asphere_of(surface_array[i]);
    if (std::memcmp(&a, &built_aspheres[static_cast<std::size_t>(i)], sizeof a) != 0) return false;
  }
  return true;
}

}  // namespace

const batch_surface* batch_surface_table() {
  if (surface_array == nullptr || image_surface < 1) return nullptr;
  const std::size_t bytes = sizeof(surface_record) * static_cast<std::size_t>(image_surface + 1);
  if (built_array == surface_array && built_image == image_surface && built_from.size() == bytes &&
      std::memcmp(built_from.data(), surface_array, bytes) == 0 && aspheres_as_built())
    return table_surfaces.data();
  table_surfaces.clear();
  built_aspheres.clear();
  for (int i = 0; i <= image_surface; ++i) {
    table_surfaces.push_back(describe(i));
    built_aspheres.push_back(asphere_of(surface_array[i]));
  }
  const auto* raw = reinterpret_cast<const unsigned char*>(surface_array);
  built_from.assign(raw, raw + bytes);
  built_array = surface_array;
  built_image = image_surface;
  return table_surfaces.data();
}
