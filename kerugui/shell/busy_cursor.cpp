#include "shell/busy_cursor.h"

#include "Platform/Cursor.h"
#include "graphics/graphics.h"

void set_cursor_busy(int on) {
  if (!slider_update_active) platform::show_wait_cursor(on != 0);
}

void restore_arrow_cursor() { set_cursor_busy(0); }

void set_busy_cursor() { set_cursor_busy(1); }
