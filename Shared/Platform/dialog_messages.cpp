#include "Platform/DialogMessages.h"

#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevText.h"

namespace {

const wchar_t* const kSuppressibleFailed = L"ERROR: Display of suppressible message box failed.\n\n";

// The dialog is 320 x 75 dialog units of an 8-point font: 480 x 122 pixels.
constexpr int kDialogWidth = 480;
constexpr int kDialogHeight = 122;

std::string Utf8(const wchar_t* text) { return text ? QevWideToUtf8Lenient(text) : std::string(); }

}  // namespace

int32_t CQevWin32DialogMessages::DisplayMessageBox(const wchar_t* text, const wchar_t* caption, uint32_t style,
                                                   uint32_t id) {
  return platform::message_box(platform::no_window, Utf8(text), Utf8(caption), platform::decode_box_style(style), id);
}

bool CQevWin32DialogMessages::DisplaySuppressibleMessage(const wchar_t* text, const wchar_t* caption,
                                                         const wchar_t* checkText, int type, bool skipWhenAutomated) {
  // Named, for the centre: the window that asks owns the dialog, as it owns a box.
  const platform::Window asker = platform::asking_window();
  const platform::Rect askerRect = asker ? platform::window_rect(asker) : platform::Rect{};
  const platform::Point centre =
      SuppressibleDialogCentre(askerRect, kDialogWidth, kDialogHeight, platform::screen_rect());
  const int result = platform::suppressible_dialog(asker, Utf8(text), Utf8(caption), Utf8(checkText), centre);
  if (result == 1) return true;
  if (result != 0) {
    std::wstring message = kSuppressibleFailed;
    message += text ? text : L"";
    DisplayMessageEx(message.c_str(), caption, type, skipWhenAutomated);
  }
  return false;
}

void InstallWin32DialogMessages(const std::wstring& programName) {
  static CQevWin32DialogMessages handler;
  CQevErrors::InitializeErrorHandling(programName);
  CQevMessages::SetMessageHandler(&handler);
  platform::set_scripted_answer_source(
      [](uint32_t id, const std::vector<int>&) { return static_cast<int>(CQevMessages::GetTestDisplayMessageBoxReturn(id)); });
}

platform::Point SuppressibleDialogCentre(platform::Rect owner, int dialogWidth, int dialogHeight,
                                         platform::Rect desktop) {
  platform::Point centre{owner.left + (owner.right - owner.left) / 2, owner.top + (owner.bottom - owner.top) / 2};
  if (dialogHeight > centre.y || dialogWidth > centre.x)
    centre = {desktop.left + (desktop.right - desktop.left) / 2, desktop.top + (desktop.bottom - desktop.top) / 2};
  return centre;
}

QevWindowHandle ToQevWindowHandle(platform::Window w) {
  return reinterpret_cast<QevWindowHandle>(static_cast<uintptr_t>(w.id));
}

platform::Window FromQevWindowHandle(QevWindowHandle handle) {
  return platform::Window{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle))};
}
