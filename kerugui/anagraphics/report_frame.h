// The page that the one-page reports share: the switches they change while they draw
// through other analysis commands, the title block along the bottom, the field-point and
// unit texts, running a panel's command text and the Esc question between panels.
#pragma once

#include <ctime>
#include <string>

#include "anagraphics/report_state.h"

// The local clock of the title block's date and time, and the Esc poll between panels and
// between the scan lines of the oblique wavefront view; the shell points the poll at its own
// (which sees a session's injected Esc), tests replace both.
extern std::time_t (*report_clock)();
extern bool (*report_escape_poll)();

// "5 Mar 24" and "9:05 AM": the day and the hour without a leading zero.
std::string report_date_text(std::time_t when);
std::string report_time_text(std::time_t when);
// The designer's name alone is drawn smaller the longer it is.
double designer_text_size(std::size_t length);

// Page border and the line at y 0.1; with texts, the title block split at split_x.
void draw_report_title_block(const std::string& title1, const std::string& title2, bool draw_texts, double split_x);

// Field points are labelled by angle when the object lies at infinity (infinite_object).
bool object_at_infinity();
// The field angle in degrees of a fraction of the full field, folded into -90..90.
double field_angle_degrees(double fraction);
// "mm", "cm", "in", "m ", "mu" by the lens unit; "" for any other.
std::string short_unit_text();
// Which of mm, cm, inches, m and micrometres the lens unit is (0 to 4), -1 for none.
int lens_unit_index();
// A label value: "%sdeg" with the angle, or "%s %s" with the object height and the unit.
std::string field_value_text(double fraction);

// "WV1: %s", "WV1: %s  WV2: %s" or "WV1: %s WV2: %s WV3: %s" with the first wavelengths.
std::string report_wavelengths_text();

// The report's title format with " - CFG n" from configuration 2 on.
std::string report_title(const char* title);

class report_page {
 public:
  // After the window check: keeps the state, clears the window and switches the labels,
  // autoclear and output off and flag 89 on. axes: 1 on, 0 off, -1 left alone.
  report_page(int axes, bool reset_scale, bool waves);
  report_page(const report_page&) = delete;
  report_page& operator=(const report_page&) = delete;

  // Graphics_labels as it was before the report.
  bool labels() const { return labels_; }
  // A panel's viewport with the user window 0..1 (or the window the viewport word leaves).
  static void viewport(double x0, double x1, double y0, double y1, int word, bool unit_window = true);
  // Runs command text with the caller's arguments kept; its status.
  int run(const std::string& text);
  // Selects the field point at this fraction of the full field, as the reference-ray command
  // does, and traces its chief ray; false when the chief ray failed.
  bool reference_ray(double fraction);
  // Runs a spot-diagram text; false when no ray reached the image.
  bool spot_diagram(const std::string& text);
  // True when Esc was pressed and the user answered Cancel.
  bool cancelled();
  int status() const { return status_; }

 private:
  report_state_scope restore_;
  bool labels_;
  int status_ = 0;
};

// Text of message -2295 at (x, y) with the given size and font code.
void report_text(double x, double y, double size, int font, const std::string& text);
// Text of message -2295 at the current point with the given size in the font in force. A
// size serves one text only, so every label of a group sets its own.
void report_text_here(double size, const std::string& text);
