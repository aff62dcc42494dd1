#pragma once
// Slider sets: lens parameters bound to the sliders, kept in slider-set files.

#include <string>

#include "graphics/slider_set_file.h"
#include "lens/condition_records.h"

// Loads the named set: 0; -9998 with the file named when it cannot be read or is refused
// (the set then stays as it was). A name without a file is only kept, for saving.
int slider_set_load(const std::string& name);
// Saves the set under its name, atomically: 0 or -9998 naming the file.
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
