// Each window keeps a canvas: a picture of its client area that any code may draw into at
// any time (window_dc), and from which the screen is refreshed. Invalid areas produce
// paint messages; a Painting gives the window procedure a context clipped to them.
#pragma once

#include "Platform/DeviceContext.h"
#include "Platform/Geometry.h"
#include "Platform/Messages.h"

#include <functional>
#include <optional>
#include <string>

class QImage;

namespace platform {

// Marks part of the client (whole client when r is empty) to be painted again; with erase
// the painting first fills it with the class background (msg_erase_background).
void invalidate(Window w, std::optional<Rect> r = std::nullopt, bool erase = true);
void validate(Window w, std::optional<Rect> r = std::nullopt);
// The bounding rectangle of the invalid area; empty when there is none.
Rect invalid_rect(Window w);
// Sends msg_paint at once when the window has an invalid area.
void update_window(Window w);

// The window's own context: draws straight into the canvas, outside any painting.
DeviceContext& window_dc(Window w);

// Drawing a window owes its canvas and has put off, as a window system puts off painting
// until the window is shown: `finish` runs once before anything reads, moves, shows or
// draws into the canvas through the layer (window_dc, a painting, a scroll, a picture of
// the window), when the message loop has nothing else to do, and when the screen next
// shows the window (asked for here: a long command that lets the screen catch up shows
// what it owes). A later call replaces a finish that has not run. Code that draws outside
// paint messages batches its work so and is never seen half done.
void defer_drawing(Window w, std::function<void()> finish);
// Runs the window's put-off drawing now, if there is any.
void finish_drawing(Window w);

// For a class_own_context window the painting's context starts with the selections of
// the window's own; otherwise with the defaults.
class Painting {
 public:
  explicit Painting(Window w);  // takes and validates the invalid area
  ~Painting();                  // shows what was drawn
  Painting(const Painting&) = delete;
  Painting& operator=(const Painting&) = delete;
  DeviceContext& dc() { return *dc_; }
  Rect rect() const { return rect_; }
  bool erased() const { return erased_; }

 private:
  Window window_;
  Rect rect_;
  bool erased_ = false;
  std::unique_ptr<DeviceContext> dc_;
};

// Moves the canvas contents of `area` (whole client when empty) by dx, dy, clipped to
// `clip` (the area when empty), and invalidates what was uncovered.
void scroll_window(Window w, int dx, int dy, std::optional<Rect> area = std::nullopt,
                   std::optional<Rect> clip = std::nullopt);

// The canvas itself (tests, picture export) and a PNG of it.
const QImage& canvas(Window w);
QImage& canvas_for_drawing(Window w);  // marks the whole canvas as changed on screen
bool save_canvas_png(Window w, const std::string& file);
Colour canvas_pixel(Window w, Point p);

// A picture of the window as shown: its client area, or with with_frame the whole window
// with the frame and caption the layer draws (an MDI child's; a top-level window's frame
// belongs to the desktop and is not in the picture).
Bitmap grab_window(Window w, bool with_frame);

}  // namespace platform
