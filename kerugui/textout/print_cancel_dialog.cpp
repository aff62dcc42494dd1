#include "textout/print_cancel_dialog.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Window.h"

namespace {

constexpr int caption_id = 102;
constexpr const char* dialog_name = "PrintCancel";

// Pressed dialogs, until their owner object asks.
std::map<std::uint32_t, bool>& pressed() {
  static std::map<std::uint32_t, bool> p;
  return p;
}

platform::DialogTemplate cancel_template(const std::string& title) {
  platform::DialogTemplate t;
  t.title = title;
  t.rect = {0, 0, 160, 52};
  t.items = {{platform::ControlKind::static_text, caption_id, "", {8, 8, 152, 18}},
             {platform::ControlKind::default_button, platform::id_cancel, "Cancel", {56, 28, 104, 42}}};
  return t;
}

}  // namespace

print_cancel_dialog::print_cancel_dialog(platform::Window owner, const std::string& title)
    : owner_(owner), focus_before_(platform::focus_window()) {
  owner_was_enabled_ = owner_ && platform::is_window_enabled(owner_);
  if (owner_was_enabled_) platform::enable_window(owner_, false);
  dialog_ = platform::create_dialog(
      cancel_template(title), owner_,
      [](platform::Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t) -> std::intptr_t {
        // Only a click of the button (or Esc, which presses it) stops the job.
        if (code != platform::msg_command || platform::low_word(param) != platform::id_cancel ||
            platform::high_word(param) != platform::notify_clicked)
          return 0;
        pressed()[w.id] = true;
        platform::show_window(w, platform::show_hide);
        return 1;
      });
  if (dialog_) {
    platform::enable_close_item(dialog_, false);
    // Centred on the screen, where it stays out of the way of the window being printed.
    platform::centre_on_screen(dialog_);
    pressed()[dialog_.id] = false;
  }
  if (platform::is_headless()) {
    if (const auto answer = platform::take_dialog_answer_for(dialog_name)) {
      int page = 0;
      std::from_chars(answer->data(), answer->data() + answer->size(), page);
      press_at_page_ = page > 0 ? page : 1;
    }
  }
}

print_cancel_dialog::~print_cancel_dialog() {
  if (dialog_) {
    pressed().erase(dialog_.id);
    platform::destroy_window(dialog_);
  }
  if (owner_was_enabled_) platform::enable_window(owner_, true);
  if (platform::is_window(focus_before_)) platform::set_focus(focus_before_);
}

void print_cancel_dialog::show_page(int page, int pages) {
  const std::string caption = "Printing page " + std::to_string(page) + " of " + std::to_string(pages);
  if (dialog_) platform::set_item_text(dialog_, caption_id, caption);
  if (!platform::is_headless()) return;
  // What the dialog shows, as a batch run's reader sees it; its name is the answers' key only.
  std::fprintf(stderr, "%s\n", caption.c_str());
  if (press_at_page_ == page && dialog_) platform::send_message(dialog_, platform::msg_command, platform::id_cancel);
  std::fflush(stderr);
}

bool print_cancel_dialog::cancelled() {
  if (!dialog_) return false;
  // Only the dialog's own messages: typed lines and clicks elsewhere wait for the job's end.
  const platform::Window button = platform::control_of(dialog_, platform::id_cancel);
  platform::Message m;
  for (const platform::Window w : {dialog_, button})
    while (w && platform::peek_message(m, w)) platform::dispatch_message(m);
  return pressed()[dialog_.id];
}
