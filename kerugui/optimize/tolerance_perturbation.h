// One tolerance written into the lens with either sign, and the temporary surfaces and
// records that takes, so that the lens can be put back exactly as it was.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "base/base.h"
#include "lens/lens.h"

// The changes of one evaluation, undone last first. Surface numbers and fields are taken as
// they stand when a change is made; undoing in reverse order meets each one numbered so again.
class lens_edits {
 public:
  lens_edits() = default;
  lens_edits(const lens_edits&) = delete;
  lens_edits& operator=(const lens_edits&) = delete;
  ~lens_edits() { undo(); }

  template <class T>
  void keep(T& field) {
    steps_.push_back([&field, old = field] { field = old; });
  }
  template <class T, class U>
  void change(T& field, U value) {
    keep(field);
    field = static_cast<T>(value);
  }
  // Room for n more surfaces; otherwise everything done so far is undone, the no-room
  // message is prepared, and false.
  bool room(int n);
  // A dummy surface at s (the surface there moves one on) in the medium in front of it.
  void insert_dummy(int s);
  // A cleared decentre/tilt record held here, attached to slot for the evaluation.
  decentre_tilt_record& attach(decentre_tilt_record*& slot);
  // A cleared asphere record held here for the evaluation.
  asphere_record& hold_asphere();
  // Runs f when the changes are undone (at this place of the order).
  void on_undo(std::function<void()> f) { steps_.push_back(std::move(f)); }
  // Return and global-coordinate records (and decentre pickups, when asked) of surfaces from
  // first on that target surface from now target surface to.
  void retarget(int from, int to, int first, bool pickups);
  // Thickness variables and pickups of surface from now act on surface to.
  void move_thickness_references(int from, int to);
  void undo();

 private:
  std::vector<std::function<void()>> steps_;
  std::deque<decentre_tilt_record> records_;
  std::deque<asphere_record> aspheres_;
};

// The two signed perturbations of one tolerance item on one surface.
struct tolerance_perturbation {
  lens_edits edits;
  std::function<void(bool minus)> set;
};

constexpr int perturbation_skipped = 1;
constexpr int perturbation_no_room = status_prepared;
// Readies item (1..20) on surface s of a run of the given selection: 0 ready, 1 when the
// tolerance is zero or does not apply, status_prepared without room for dummy surfaces (the lens as it
// was, the message prepared), -10 out of memory.
int prepare_perturbation(int item, int s, int selection, tolerance_perturbation& p);

// A tilt tolerance in the lens's tilt units, in degrees.
double tilt_in_degrees(double t);
