#include "Platform/Dialog.h"
#include "Platform/Application.h"
#include "Platform/DeviceContext.h"
#include "Platform/Window.h"
#include "platform_state.h"

#include <QPushButton>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

namespace platform {

using namespace detail;

namespace {

struct DialogRecord {
  DialogProcedure procedure;
  int ok_id = id_ok;
  int cancel_id = id_cancel;
  int help_id = id_help;
  int default_id = id_ok;
  bool modal = false;
  bool ended = false;
  int code = 0;
};

std::map<std::uint32_t, DialogRecord>& dialogs() {
  static std::map<std::uint32_t, DialogRecord> d;
  return d;
}

DialogRecord* dialog_record(Window w) {
  auto it = dialogs().find(w.id);
  return it == dialogs().end() ? nullptr : &it->second;
}

std::intptr_t dialog_window_procedure(Window w, std::uint32_t code, std::uintptr_t param, std::intptr_t extra) {
  DialogRecord* d = dialog_record(w);
  if (!d) return default_window_procedure(w, code, param, extra);
  if (code == msg_destroy) {
    // Copy: the procedure may be what destroys the record.
    const DialogProcedure proc = d->procedure;
    const std::intptr_t answer = proc ? proc(w, code, param, extra) : 0;
    dialogs().erase(w.id);
    return answer;
  }
  const std::intptr_t answer = d->procedure ? d->procedure(w, code, param, extra) : 0;
  if (answer != 0) return answer;
  switch (code) {
    case msg_close: post_message(w, msg_command, static_cast<std::uintptr_t>(d->cancel_id)); return 0;
    case msg_key_down:
      if (param == key_enter) post_message(w, msg_command, static_cast<std::uintptr_t>(d->default_id));
      else if (param == key_escape) post_message(w, msg_command, static_cast<std::uintptr_t>(d->cancel_id));
      else if (param == key_f1) send_message(w, msg_help, static_cast<std::uintptr_t>(control_id(focus_window())));
      return 0;
    case msg_command: {
      const int id = low_word(param);
      if (high_word(param) != notify_clicked) return 0;
      if (id == d->ok_id || id == d->cancel_id) end_dialog(w, id);
      else if (id == d->help_id) send_message(w, msg_help, static_cast<std::uintptr_t>(id));
      return 0;
    }
    case msg_erase_background:
    case msg_paint: return default_window_procedure(w, code, param, extra);
    default: return 0;
  }
}

void register_dialog_class() {
  static const Colour face = rgb(240, 240, 240);
  register_class({"keru_dialog", dialog_window_procedure, 0, face});
}

Window build_dialog(const DialogTemplate& t, Window owner, DialogProcedure procedure, bool modal) {
  register_dialog_class();
  const Rect outer = dialog_units_to_pixels(t.rect);
  Point at{outer.left, outer.top};
  if (owner) at = client_to_screen(owner, at);
  const Window w = create_window(
      {"keru_dialog", t.title, style_dialog, rect_of_size(at.x, at.y, outer.width(), outer.height()), owner});
  if (!w) return no_window;
  DialogRecord& d = dialogs()[w.id];
  d.procedure = std::move(procedure);
  d.modal = modal;
  d.ok_id = d.default_id = t.ok_id;
  d.cancel_id = t.cancel_id;
  d.help_id = t.help_id;
  const Font font = stock_font(StockFont::gui);
  Window first_field;
  for (const DialogItem& item : t.items) {
    const Window c = create_control({item.kind, w, item.id, item.text, dialog_units_to_pixels(item.rect), item.style});
    set_control_font(c, font);
    if (item.kind == ControlKind::default_button) d.default_id = item.id;
    const bool takes_focus = item.kind != ControlKind::static_text && item.kind != ControlKind::group_box &&
                             !(item.style & (control_disabled | control_hidden));
    if (!first_field && takes_focus) first_field = c;
  }
  if (t.place) t.place(w);
  show_window(w, show_normal);
  // An answer of 0 to the initialisation leaves the focus where the procedure put it.
  if (send_message(w, msg_init_dialog) != 0 && first_field) set_focus(first_field);
  return w;
}

std::string c_number(double v) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return ec == std::errc() ? std::string(text, end) : std::string();
}

std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Leading "id=text|" parts of an answer fill fields before the button is pressed.
std::string fill_scripted_fields(Window w, std::string answer) {
  for (std::size_t bar = answer.find('|'); bar != std::string::npos; bar = answer.find('|')) {
    const std::string part = answer.substr(0, bar);
    const std::size_t equal = part.find('=');
    int id = 0;
    if (equal == std::string::npos || std::from_chars(part.data(), part.data() + equal, id).ec != std::errc() ||
        !control_of(w, id))
      break;
    set_item_text(w, id, part.substr(equal + 1));
    answer.erase(0, bar + 1);
  }
  return answer;
}

void press_scripted(Window w, const std::string& script) {
  const DialogRecord* d = dialog_record(w);
  const std::string answer = fill_scripted_fields(w, script);
  int id = d->cancel_id;
  if (answer == "ok") id = d->ok_id;
  else if (int n = 0; std::from_chars(answer.data(), answer.data() + answer.size(), n).ec == std::errc() && n > 0)
    id = n;
  std::fprintf(stderr, "%s: dialog -> %s\n", window_title(w).c_str(), script.empty() ? "cancel" : script.c_str());
  std::fflush(stderr);
  // Pressed at once: a posted press would queue behind typed lines, which the dialog's
  // loop would take and drop.
  const Window button = control_of(w, id);
  send_message(w, msg_command, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(id)),
               button ? static_cast<std::intptr_t>(button.id) : 0);
}

}  // namespace

Rect dialog_units_to_pixels(Rect units) {
  const TextMetrics m = stock_font(StockFont::gui).metrics();
  const int bx = std::max(m.average_char_width, 1), by = std::max(m.height, 1);
  auto x = [bx](int u) { return u * bx / 4; };
  auto y = [by](int u) { return u * by / 8; };
  return {x(units.left), y(units.top), x(units.right), y(units.bottom)};
}

Window create_dialog(const DialogTemplate& t, Window owner, DialogProcedure procedure) {
  return build_dialog(t, owner, std::move(procedure), false);
}

int run_dialog(const DialogTemplate& t, Window owner, DialogProcedure procedure) {
  const Window w = build_dialog(t, owner, std::move(procedure), true);
  if (!w) return -1;
  const bool owner_was_enabled = owner && is_window_enabled(owner);
  if (owner_was_enabled) enable_window(owner, false);
  if (is_headless()) {
    if (const auto answer = take_dialog_answer()) press_scripted(w, *answer);
  }
  const bool not_quit = run_message_loop([w] {
    DialogRecord* d = dialog_record(w);
    return d && !d->ended;
  });
  // The loop ended with the dialog open at a typed line, which is no answer of a dialog
  // (headless, where typed lines are commands): it ends as cancelled, the line runs after it.
  if (DialogRecord* d = dialog_record(w); not_quit && d && !d->ended) press_scripted(w, "");
  DialogRecord* d = dialog_record(w);
  const int code = !d ? id_cancel : d->ended ? d->code : d->cancel_id;
  if (owner_was_enabled) enable_window(owner, true);
  destroy_window(w);
  return code;
}

void end_dialog(Window dialog, int code) {
  DialogRecord* d = dialog_record(dialog);
  if (!d) return;
  d->ended = true;
  d->code = code;
  if (!d->modal) show_window(dialog, show_hide);
}

bool is_dialog(Window w) { return dialog_record(w) != nullptr; }

std::string item_text(Window dialog, int id) { return control_text(control_of(dialog, id)); }

void set_item_text(Window dialog, int id, const std::string& text) { set_control_text(control_of(dialog, id), text); }

std::optional<long> item_integer(Window dialog, int id) {
  const std::string t = trimmed(item_text(dialog, id));
  long v = 0;
  const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<double> item_real(Window dialog, int id) {
  const std::string t = trimmed(item_text(dialog, id));
  double v = 0;
  const char* begin = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

void set_item_integer(Window dialog, int id, long value) { set_item_text(dialog, id, std::to_string(value)); }

void set_item_real(Window dialog, int id, double value) { set_item_text(dialog, id, c_number(value)); }

bool is_item_checked(Window dialog, int id) { return is_checked(control_of(dialog, id)); }

void set_item_checked(Window dialog, int id, bool checked) { set_checked(control_of(dialog, id), checked); }

void check_radio(Window dialog, int first, int last, int id) {
  for (int i = first; i <= last; ++i)
    if (const Window c = control_of(dialog, i)) set_checked(c, i == id);
}

int checked_radio(Window dialog, int first, int last) {
  for (int i = first; i <= last; ++i)
    if (is_item_checked(dialog, i)) return i;
  return 0;
}

}  // namespace platform
