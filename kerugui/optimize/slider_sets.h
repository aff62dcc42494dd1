#pragma once
// Slider sets: lens parameters bound to the sliders, kept in slider-set files.

#include <array>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "lens/lens.h"

// The one set of the process; the entries below count are in use (type 0: empty).
struct slider_set_state {
  slider_set_settings settings;  // its entries vector is used only for the file
  std::array<variable_record, slider_set_capacity> entries{};
  std::array<std::string, slider_set_capacity> labels;
  int count = 2;
  std::string name;
  std::string lens_file;  // the lens file the set was made for
  double kept_scale = 0;  // the plot's scale kept between redraws
  // The lens drawing's scale, likewise, one per configuration (index 0 unused).
  std::vector<double> lens_scales;
  bool lens_decentred = false;  // when shown: the three fields reach down to -1
};
slider_set_state& slider_set();
// Every field 0, name and label "?".
void slider_set_clear_entry(int i);
// Name, label and current value from the entry's type, sub-index and surface.
void slider_set_describe_entry(int i);
// The entries from count up to 31 cleared.
void slider_set_clear_from(int count);
// Raises the lens's configuration count to the highest configuration a used entry names.
void slider_set_raise_configurations();
// The most configurations a set draws: a lens window and a plot window below it for each.
constexpr int slider_set_configuration_limit = 16;

// Surfaces inserted before surface n (step 1) or surface n deleted (step -1): each entry
// keeps to its surface, as the optimization variables do, and its slider's caption names
// the surface's new number; the entry of a deleted surface is emptied and its slider leaves
// the window. A slider so never writes into a surface it was not made for.
void slider_set_follow_surfaces(int n, int step);
// Loads the named set: 0; status_prepared with the file named when it cannot be read or is refused
// (the set then stays as it was). A name without a file is only kept, for saving.
int slider_set_load(const std::string& name);
// Asks for the name among the files of sets, then loads it (a missing file is refused).
int slider_set_load_prompted();
// Saves the set under its name, atomically: 0 or status_prepared naming the file.
int slider_set_save();
// One slider per parameter, then the lens drawing and the chosen plot: 0, the last
// drawing status, or -2436 when no entry has a parameter.
int slider_set_show();
// Loads the named set, sets the lens up and shows the set's sliders (built-in slot 240).
int slider_window_reopen(const std::string& name);

const slider_set_settings& slider_set_current();
int slider_set_entry_count();
const variable_record& slider_set_entry(int i);
void slider_set_reset();
