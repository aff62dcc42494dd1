#include "kerusvc/DialogAppMessages.h"

#include "Platform/Dialog.h"
#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "SysUtilities/StringUtil.h"
#include "kerusvc/ResourceDialog.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr int suppressible_dialog_id = 5001;
constexpr int message_id = 5002;
constexpr int check_box_id = 5003;
constexpr int wrap_column = 82;
constexpr int pixels_per_line = 13;

std::string Narrow(const wchar_t* text) { return text ? ConvertToMultibyte(text) : std::string(); }

void MoveBy(platform::Window w, int dx, int dy, int grow) {
  const platform::Rect r = platform::window_rect(w);
  platform::move_window(w, {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy + grow});
}

}  // namespace

CQevDialogAppMessages& GetDialogAppMessages() {
  static CQevDialogAppMessages instance;
  return instance;
}

int32_t CQevDialogAppMessages::DisplayMessageBox(const wchar_t* text, const wchar_t* caption, uint32_t style,
                                                 uint32_t) {
  return platform::message_box(platform::no_window, Narrow(text), Narrow(caption),
                               platform::decode_box_style(style), 0);
}

bool CQevDialogAppMessages::DisplaySuppressibleMessage(const wchar_t* text, const wchar_t* caption,
                                                       const wchar_t* checkText, int type, bool skipWhenAutomated) {
  if (skipWhenAutomated && IsProductBeingAutomated()) {
    DisplayMessage(text, caption, type);
    return false;
  }
  bool suppress = false;
  const std::wstring message = text ? text : L"";
  platform::run_dialog(DialogTemplateFromResource(suppressible_dialog_id), platform::no_window,
                       [&](platform::Window dialog, uint32_t code, uintptr_t param, intptr_t) -> intptr_t {
                         if (code == platform::msg_init_dialog) {
                           platform::set_window_title(dialog, Narrow(caption));
                           platform::set_item_text(dialog, check_box_id, Narrow(checkText));
                           LayoutSuppressibleDialog(dialog, message);
                         } else if (code == platform::msg_command) {
                           const int id = platform::low_word(param);
                           if (id == platform::id_ok || id == platform::id_cancel)
                             suppress = platform::is_item_checked(dialog, check_box_id);
                         }
                         return 0;
                       });
  return suppress;
}

std::wstring WrapSuppressibleMessage(const std::wstring& text) {
  if (text.size() <= 3) return text;
  std::wstring wrapped = ReplaceAll(text, L"\t", L"    ");
  int column = 0;
  std::vector<size_t> blanks;
  std::vector<size_t> breaks;
  for (size_t i = 0; i < wrapped.size(); ++i) {
    ++column;
    if (wrapped[i] == L' ') blanks.push_back(i);
    if (wrapped[i] == L'\n') column = 0;
    if (column <= wrap_column) continue;
    if (blanks.empty()) {
      breaks.push_back(i);
      column = 0;
    } else {
      wrapped[blanks.back()] = L'\n';
      column = static_cast<int>(i - blanks.back() - 1);
      blanks.clear();
    }
  }
  for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) wrapped.insert(*at, 1, L'\n');
  return wrapped;
}

void LayoutSuppressibleDialog(platform::Window dialog, const std::wstring& text) {
  const std::wstring wrapped = WrapSuppressibleMessage(text);
  platform::set_item_text(dialog, message_id, ConvertToMultibyte(wrapped));
  const int lines = static_cast<int>(std::count(wrapped.begin(), wrapped.end(), L'\n'));
  if (lines == 0) return;
  const int grow = pixels_per_line * lines;
  MoveBy(platform::control_of(dialog, message_id), 0, 0, grow);
  MoveBy(platform::control_of(dialog, check_box_id), 0, grow, 0);
  MoveBy(platform::control_of(dialog, platform::id_ok), 0, grow, 0);
  QWidget* window = platform::qt_widget(dialog)->window();
  window->resize(window->width(), window->height() + grow);
}
