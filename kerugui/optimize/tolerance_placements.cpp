// Surface and element placement tolerances. A dummy surface has no optical effect: it sits
// in the medium in front of it, and it carries a thickness taken over from a neighbour or a
// decentre/tilt record held by the evaluation. Records of later surfaces that targeted a
// surface now standing behind a dummy target the dummy, so they keep the unperturbed frame.
#include <cmath>
#include <vector>

#include "lens/lens.h"
#include "optimize/opt_internal.h"
#include "optimize/tolerance.h"
#include "optimize/tolerance_internal.h"
#include "optimize/tolerance_placement.h"
#include "raytrace/raytrace.h"

namespace {

constexpr double tiny = 1e-40;

double radius_of(double cv) { return std::fabs(cv) <= tiny ? 0 : 1 / cv; }

bool targeted_after(int k) {
  for (int s = k + 1; s <= image_surface; ++s) {
    const surface_record& r = surface_array[s];
    if ((r.return_record && r.return_record->ref_surface == k) ||
        (r.global_ref_record && r.global_ref_record->ref_surface == k))
      return true;
  }
  return false;
}

// A compensator (a thickness variable or a later thickness pickup) acts on the thickness of s.
bool thickness_compensated(int s) {
  for (int k = 0; k <= last_variable_index; ++k) {
    const int type = variables[k].type;
    if (variables[k].surface == s && (type == 3 || type == 101 || type == 122)) return true;
  }
  for (int j = s + 1; j <= image_surface; ++j) {
    const surface_record& r = surface_array[j];
    if ((r.thickness_kind == 1 || r.thickness_kind == 2) && r.thickness_source == s) return true;
  }
  return false;
}

// The thickness of s moves onto a dummy behind it, with whatever compensates it; its solve
// rests meanwhile.
void carry_thickness_behind(int s, lens_edits& e) {
  e.insert_dummy(s + 1);
  surface_record& r = surface_array[s];
  surface_array[s + 1].TH = r.TH;
  e.change(r.TH, 0.0);
  e.change(r.thickness_kind, 0);
  e.move_thickness_references(s, s + 1);
}

// Surfaces behind the element at last are placed from the unperturbed frame of surface
// target, the last surface's thickness lengthened by extra; a return of its own stays.
void return_behind_element(int last, int target, double extra, lens_edits& e) {
  surface_record& r = surface_array[last];
  if (r.return_record) return;
  e.attach(r.return_record).ref_surface = static_cast<std::int16_t>(target);
  e.change(r.TH, r.TH + extra);
}

}  // namespace

int displacement_perturbation(int k, double t, tolerance_perturbation& p) {
  lens_edits& e = p.edits;
  if (!e.room(1)) return perturbation_no_room;
  e.insert_dummy(k);
  e.retarget(k + 1, k, k + 2, false);
  surface_record& dummy = surface_array[k];
  surface_record& r = surface_array[k + 1];
  const double th = r.TH;
  e.keep(r.TH);
  p.set = [&dummy, &r, th, t](bool minus) {
    dummy.TH = minus ? -t : t;
    r.TH = minus ? th + t : th - t;
  };
  return 0;
}

int placement_perturbation(int k, double decentre_tilt_record::*field, double amount, tolerance_perturbation& p) {
  if (std::fabs(amount) <= tiny) return perturbation_skipped;
  lens_edits& e = p.edits;
  surface_record& r = surface_array[k];
  const bool own_return = r.return_record && r.return_record->ref_surface == k;
  int at = k;
  decentre_tilt_record* record = r.coordinate_record;
  if (!record) {
    if (targeted_after(k)) {
      if (!e.room(1)) return perturbation_no_room;
      e.insert_dummy(k);
      e.retarget(k + 1, k, k + 2, false);
      at = k + 1;
    }
    record = &e.attach(surface_array[at].coordinate_record);
  } else if (!own_return && k != image_surface) {
    // The surface's own placement stays in force for everything behind it on a dummy.
    if (!e.room(1)) return perturbation_no_room;
    e.insert_dummy(k);
    at = k + 1;
    surface_record& dummy = surface_array[k];
    surface_record& moved = surface_array[at];
    e.change(dummy.coordinate_record, moved.coordinate_record);
    e.change(moved.coordinate_record, nullptr);
    e.change(dummy.global_ref_record, moved.global_ref_record);
    e.change(moved.global_ref_record, nullptr);
    e.retarget(at, k, at + 1, true);
    record = &e.attach(moved.coordinate_record);
    if (moved.BEN) {
      // A bent surface turns the axis behind it by its tilt once more; with the perturbation
      // returning to the surface itself, a second dummy behind it does that turn instead.
      if (!e.room(1)) return perturbation_no_room;
      carry_thickness_behind(at, e);
      decentre_tilt_record& turn = e.attach(surface_array[at + 1].coordinate_record);
      const decentre_tilt_record& own = *surface_array[k].coordinate_record;
      turn.TLA = own.TLA;
      turn.TLB = own.TLB;
      turn.TLC = own.TLC;
      turn.DT = own.DT;
      e.change(moved.BEN, 0);
    }
  }
  if (!surface_array[at].return_record)
    e.attach(surface_array[at].return_record).ref_surface = static_cast<std::int16_t>(at);
  const double old = record->*field;
  e.keep(record->*field);
  p.set = [record, field, old, amount](bool minus) { record->*field = minus ? old - amount : old + amount; };
  return 0;
}

int element_perturbation(int item, int s, double t, tolerance_perturbation& p) {
  const std::vector<int> marks = element_marks();
  const int mark = s < static_cast<int>(marks.size()) ? marks[static_cast<std::size_t>(s)] : 0;
  const bool tilt = item >= 17;
  if (mark != 1 && !(tilt && mark == 3)) return perturbation_skipped;
  int first = s, last = s;
  if (mark == 1) {
    last = element_last_surface(marks, s);
  } else {
    while (first > 1 && marks[static_cast<std::size_t>(first)] != 1) --first;
  }
  if (last <= first) return perturbation_skipped;
  const bool on_last = mark == 3;
  lens_edits& e = p.edits;
  if (!tilt || thickness_compensated(last)) {
    if (!e.room(1)) return perturbation_no_room;
    carry_thickness_behind(last, e);
  }
  if (!tilt) {
    decentre_tilt_record& back = e.attach(surface_array[last + 1].coordinate_record);
    surface_record& f = surface_array[first];
    decentre_tilt_record* front = f.coordinate_record ? f.coordinate_record : &e.attach(f.coordinate_record);
    const auto field = item == 15 ? &decentre_tilt_record::DCY : &decentre_tilt_record::DCX;
    const double old = front->*field;
    e.keep(front->*field);
    p.set = [front, &back, field, old, t](bool minus) {
      front->*field = minus ? old - t : old + t;
      back.*field = minus ? t : -t;
    };
    return 0;
  }
  // The pivot arithmetic lengthens the air space in front of the element: a dummy takes it
  // over when that space is the object distance or a compensator.
  if (first == 1 || thickness_compensated(first - 1)) {
    if (!e.room(1)) return perturbation_no_room;
    e.insert_dummy(first);
    ++first;
    ++last;
  }
  double length = 0;
  for (int j = first; j < last; ++j) length += surface_array[j].TH;
  surface_record& before = surface_array[first - 1];
  e.change(before.thickness_kind, 0);
  e.change(surface_array[last].thickness_kind, 0);
  const bool about_a = item == 17 || item == 19;
  const auto tilt_field = about_a ? &decentre_tilt_record::TLA : &decentre_tilt_record::TLB;
  const double degrees = tilt_in_degrees(t);
  decentre_tilt_record* turn = nullptr;
  if (item <= 18) {
    // About the point of the toleranced surface at the edge of its aperture.
    const surface_record& carrier = surface_array[on_last ? last : first];
    sag_normal edge{};
    surface_sag_normal(carrier, about_a ? 0 : carrier.AP, about_a ? carrier.AP : 0, edge);
    const double across = carrier.AP, z = edge.sag;
    if (!e.room(3)) return perturbation_no_room;
    for (int n = 0; n < 3; ++n) e.insert_dummy(first);
    const auto shift = about_a ? &decentre_tilt_record::DCY : &decentre_tilt_record::DCX;
    surface_array[first].TH = z;
    turn = &e.attach(surface_array[first + 1].coordinate_record);
    turn->*shift = across;
    surface_array[first + 1].TH = -z;
    e.attach(surface_array[first + 2].coordinate_record).*shift = -across;
    if (on_last) {
      e.change(before.TH, before.TH + length);
      surface_array[first + 2].TH = -length;
    }
    return_behind_element(last + 3, first, on_last ? 0 : length, e);
  } else {
    // About the centre of curvature of the toleranced surface.
    const double d = on_last ? length + radius_of(surface_array[last].CV) : radius_of(surface_array[first].CV);
    if (!e.room(2)) return perturbation_no_room;
    e.change(before.TH, before.TH + d);
    for (int n = 0; n < 2; ++n) e.insert_dummy(first);
    turn = &e.attach(surface_array[first + 1].coordinate_record);
    surface_array[first + 1].TH = -d;
    return_behind_element(last + 2, first, length - d, e);
  }
  p.set = [turn, tilt_field, degrees](bool minus) { turn->*tilt_field = minus ? -degrees : degrees; };
  return 0;
}
