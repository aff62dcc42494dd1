#pragma once
// Sliders: up to 32 numbers the user drags in the slider window, each calling its owner's
// callback and then repainting the graphics windows the callback drew into.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Messages.h"
#include "graphics/gfx_window.h"

constexpr int slider_capacity = 32;
// Both scroll bars of slider i carry this plus i as their control id.
constexpr int slider_control_base = 1029;

enum slider_kind : int { slider_real_stepped = 0, slider_integer = 1, slider_real_positions = 2, slider_list = 3 };

// 0 on success, else a status reported as an error.
using slider_callback = int (*)(int slider, int key, double value);

struct slider_record {
  std::int32_t key = 0;  // 0: free
  std::int32_t position = 0;
  std::int32_t track = 0;
  std::int32_t page = 0;
  std::int32_t kind = 0;
  std::int32_t offset = 0;
  std::int32_t positions = 0;
  double step = 0;
  double base = 0;
  platform::Window panel;
  platform::Window caption_label;
  platform::Window step_control;
  platform::Window scroll_bar;
  platform::Window step_label;
  platform::Window value_label;
  std::vector<std::string> labels;  // list kind only
  slider_callback callback = nullptr;
};

extern std::array<slider_record, slider_capacity> slider_records;
extern int slider_update_active;
extern std::array<std::uint8_t, gfx_window_count> slider_repaint_pending;
extern std::array<std::uint8_t, gfx_window_count> slider_erase_pending;

// The slider number 0..31, or -110 (all in use), -10, or the status of the label lookup.
// count: positions of kind 2, the column of kind 3; file: the database file of kind 3.
int slider_define(int kind, int track, int key, const std::string& caption, slider_callback callback, double minimum,
                  double maximum, double value, int count, const std::string& file);
void slider_set_range(int slider, int kind, double minimum, double maximum, double value);
void slider_show_caption(int slider);
// 0, or -111 when no slider has the key.
int slider_set_by_key(int key, int kind, double minimum, double maximum, double value);
int slider_value_by_key(int key, double& value);
void slider_window_arrange();
void slider_hide_all();
// An owner's parameter that changed its name or went away: the slider of the key shows the
// new caption, or leaves the window, which closes with its last slider. Nothing for a key
// that no slider has.
void slider_rename_by_key(int key, const std::string& caption);
void slider_remove_by_key(int key);
// code: 0 line up, 1 line down, 2 page up, 3 page down, 4 thumb position, 5 thumb track;
// step_change: 0 the value bar, 1 the step control's up arrow, -1 its down arrow.
void slider_on_scroll(int slider, int code, int thumb, int step_change);
// The value rule at a position.
double slider_value_at(const slider_record& s, int position);

// ---- the slider window (window-table slot 6)
// The window with its 32 panels, made on first use.
platform::Window slider_window();
bool slider_window_shown();
// The shell shows and hides the window as its slot 6; without it the window shows itself.
extern void (*slider_window_show_hook)(platform::Window window, int show);
// The frame whose client holds the slider window; without one the window stands alone.
extern platform::Window (*slider_window_frame_hook)();
// Whether a mouse drag or a modal interaction runs (events are dropped then).
extern bool (*slider_input_busy_hook)();
// Lays panel i out at the slider window's width and shows or hides it.
void slider_panel_place(int slider, int y, int width);
void slider_panel_show(int slider, bool show);
int slider_panel_height();
// Writes the texts of a panel and the thumb of its bar.
void slider_panel_texts(int slider, const std::string& value_text, const std::string& step_text);
void slider_panel_thumb(int slider, int lo, int hi, int position);
int slider_panel_thumb_position(int slider);
int slider_panel_range_high(int slider);
void slider_panel_caption(int slider, const std::string& caption);
void slider_panel_step_control(int slider, bool show);
// Outer size of the slider window for a client of width x height, kept at its position.
void slider_window_fit(int width, int height);
void slider_window_show(bool show);

// ---- the sliders of command-language programs (graphics-window codes 54 to 58)
// Code 54's definition with a procedure run as "name key value" on every change.
int slider_define_procedure(int kind, int track, int key, const std::string& caption, const std::string& procedure,
                            double minimum, double maximum, double value, int count, const std::string& file);
