// An analysis window shows the lens it was drawn from: it keeps the count of lens changes it
// was drawn at, and once a command has changed the lens again its caption says so until it is
// drawn again.
#pragma once

// Runs an analysis built-in; when it drew into a window, that window shows the lens as the
// built-in leaves it. The status of body.
int draw_from_lens(int (*body)());

// The built-in of a slot, drawing from the lens.
template <int (*body)()>
int drawn_from_lens() {
  return draw_from_lens(body);
}
