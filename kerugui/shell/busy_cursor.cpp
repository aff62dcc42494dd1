#include "shell/busy_cursor.h"

#include "Platform/Cursor.h"
#include "graphics/sliders.h"

void restore_arrow_cursor() {
  if (platform::wait_cursor_shown() && !slider_update_active) platform::show_wait_cursor(false);
}

void set_busy_cursor() {
  if (!platform::wait_cursor_shown() && !slider_update_active) platform::show_wait_cursor(true);
}

void set_cursor_busy(int on) {
  if (on) set_busy_cursor();
  else restore_arrow_cursor();
}
