#pragma once
// The small window a print job shows while it produces pages: a caption "Printing page n
// of m" and one button that stops the job. The frame is disabled meanwhile. Headless, the
// dialog takes a queued answer "PrintCancel:<page>" and presses its button when that page
// begins, before its first line; each caption is written to standard error. When the job
// ends, done, refused or stopped, the dialog goes and the keyboard is where it was before:
// the dialog's button took it, and a disabled frame hands it back to nobody.

#include <string>

#include "Platform/Messages.h"

class print_cancel_dialog {
 public:
  print_cancel_dialog(platform::Window owner, const std::string& title);
  ~print_cancel_dialog();
  print_cancel_dialog(const print_cancel_dialog&) = delete;
  print_cancel_dialog& operator=(const print_cancel_dialog&) = delete;

  void show_page(int page, int pages);
  // Handles what waits for the dialog; true once its button was pressed.
  bool cancelled();

 private:
  platform::Window owner_;
  platform::Window dialog_;
  platform::Window focus_before_;
  bool owner_was_enabled_ = false;
  int press_at_page_ = 0;
};
