#include "Platform/DialogMessages.h"

#include "Platform/MessageBox.h"
#include "Platform/Window.h"
#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevText.h"

namespace {

const wchar_t* const kAssertionCancel =
    L"Assertion Failed: %s\n\nAn error occurred, the current command has been canceled.\n";
const wchar_t* const kAssertionContinue =
    L"Assertion Failed: %s\n\nAn error occurred during the current command.\n\n"
    L"Select OK to continue the command.\nSelect Cancel to end the command.";
const wchar_t* const kErrorTrailerCancel = L"\n\nAn error occurred, the current command has been canceled.\n";
const wchar_t* const kErrorTrailerContinue =
    L"\n\nAn error occurred during the current command.\n\n"
    L"Select OK to continue the command.\nSelect Cancel to end the command.";
const wchar_t* const kSuppressibleFailed = L"ERROR: Display of suppressible message box failed.\n\n";

// Task-modal boxes brought to the foreground: OK with the error icon, the same with
// Cancel, and OK with the warning and information icons.
constexpr uint32_t kErrorStyle = 0x12010;
constexpr uint32_t kErrorChoiceStyle = 0x12011;
constexpr uint32_t kWarningStyle = 0x12030;
constexpr uint32_t kInformationStyle = 0x12040;

// The dialog is 320 x 75 dialog units of an 8-point font: 480 x 122 pixels.
constexpr int kDialogWidth = 480;
constexpr int kDialogHeight = 122;

std::string Utf8(const wchar_t* text)
{
    return text ? QevWideToUtf8Lenient(text) : std::string();
}

} // namespace

CQevWin32DialogMessages::CQevWin32DialogMessages()
    : m_AssertionCancel(kAssertionCancel), m_AssertionContinue(kAssertionContinue)
{
}

void CQevWin32DialogMessages::DisplayMessage(const wchar_t* text, const wchar_t* caption, int type)
{
    DisplayMessageEx(text, caption, type, true);
}

void CQevWin32DialogMessages::DisplayMessageEx(const wchar_t* text, const wchar_t* caption, int type, bool)
{
    DisplayMessageBox(text, caption, MessageBoxStyleOfType(type), 0);
}

int32_t CQevWin32DialogMessages::DisplayMessageBox(const wchar_t* text, const wchar_t* caption, uint32_t style,
                                                   uint32_t id)
{
    return platform::message_box(GetMessageBoxOwner(), Utf8(text), Utf8(caption),
                                 platform::decode_box_style(style), id);
}

bool CQevWin32DialogMessages::DisplaySuppressibleMessage(const wchar_t* text, const wchar_t* caption,
                                                         const wchar_t* checkText, int type,
                                                         bool skipWhenAutomated)
{
    const platform::Window owner = GetMessageBoxOwner();
    const platform::Rect ownerRect = owner ? platform::window_rect(owner) : platform::Rect{};
    const platform::Point centre =
        SuppressibleDialogCentre(ownerRect, kDialogWidth, kDialogHeight, platform::screen_rect());
    const int result = platform::suppressible_dialog(Utf8(text), Utf8(caption), Utf8(checkText), centre);
    if (result == 1)
        return true;
    if (result != 0) {
        std::wstring message = kSuppressibleFailed;
        message += text ? text : L"";
        DisplayMessageEx(message.c_str(), caption, type, skipWhenAutomated);
    }
    return false;
}

bool CQevWin32DialogMessages::DisplayErrorMessage(const wchar_t* text, const wchar_t* caption, bool allowContinue)
{
    if (allowContinue && m_bUsePreset) {
        DisplayMessageBox(text, caption, kErrorStyle, 0);
        return m_PresetAnswer == platform::answer_ok;
    }
    if (allowContinue)
        return DisplayMessageBox(text, caption, kErrorChoiceStyle, 0) == platform::answer_ok;
    DisplayMessageBox(text, caption, kErrorStyle, 0);
    return false;
}

void CQevWin32DialogMessages::SetAssertionStrings(const std::wstring& cancelOnly,
                                                  const std::wstring& continueOrCancel)
{
    m_AssertionCancel = cancelOnly;
    m_AssertionContinue = continueOrCancel;
}

std::wstring CQevWin32DialogMessages::GetAssertionString(bool allowContinue) const
{
    return allowContinue ? m_AssertionContinue : m_AssertionCancel;
}

std::wstring CQevWin32DialogMessages::GetErrorTrailer(bool allowContinue) const
{
    return allowContinue ? kErrorTrailerContinue : kErrorTrailerCancel;
}

void CQevWin32DialogMessages::SetPresetAnswer(bool usePreset, int32_t answer)
{
    m_bUsePreset = usePreset;
    m_PresetAnswer = answer;
}

void InstallWin32DialogMessages(const std::wstring& programName)
{
    static CQevWin32DialogMessages handler;
    CQevErrors::InitializeErrorHandling(programName);
    CQevMessages::SetMessageHandler(&handler);
    platform::set_scripted_answer_source(
        [](uint32_t id) { return static_cast<int>(CQevMessages::GetTestDisplayMessageBoxReturn(id)); });
}

platform::Window GetMessageBoxOwner()
{
    const platform::Window main = FromQevWindowHandle(GetMainApplicationWindowHandle());
    if (main)
        return main;
    return platform::active_window();
}

uint32_t MessageBoxStyleOfType(int type)
{
    switch (type) {
    case CQevMessages::eQevError: return kErrorStyle;
    case CQevMessages::eQevWarning: return kWarningStyle;
    default: return kInformationStyle;
    }
}

platform::Point SuppressibleDialogCentre(platform::Rect owner, int dialogWidth, int dialogHeight,
                                         platform::Rect desktop)
{
    platform::Point centre{owner.left + (owner.right - owner.left) / 2, owner.top + (owner.bottom - owner.top) / 2};
    if (dialogHeight > centre.y || dialogWidth > centre.x)
        centre = {desktop.left + (desktop.right - desktop.left) / 2, desktop.top + (desktop.bottom - desktop.top) / 2};
    return centre;
}

QevWindowHandle ToQevWindowHandle(platform::Window w)
{
    return reinterpret_cast<QevWindowHandle>(static_cast<uintptr_t>(w.id));
}

platform::Window FromQevWindowHandle(QevWindowHandle handle)
{
    return platform::Window{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle))};
}
