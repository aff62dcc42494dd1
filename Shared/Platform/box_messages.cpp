#include "Platform/BoxMessages.h"

#include "Platform/MessageBox.h"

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

// Task-modal boxes brought to the foreground: OK with the error icon, the same with
// Cancel, and OK with the warning and information icons.
constexpr uint32_t kErrorStyle = 0x12010;
constexpr uint32_t kErrorChoiceStyle = 0x12011;
constexpr uint32_t kWarningStyle = 0x12030;
constexpr uint32_t kInformationStyle = 0x12040;

}  // namespace

CQevBoxMessages::CQevBoxMessages()
    : CQevMessageHandler({kAssertionCancel, kAssertionContinue, kErrorTrailerCancel, kErrorTrailerContinue}) {}

void CQevBoxMessages::DisplayMessage(const wchar_t* text, const wchar_t* caption, int type) {
  DisplayMessageEx(text, caption, type, true);
}

void CQevBoxMessages::DisplayMessageEx(const wchar_t* text, const wchar_t* caption, int type, bool) {
  DisplayMessageBox(text, caption, MessageBoxStyleOfType(type), 0);
}

bool CQevBoxMessages::DisplayErrorMessage(const wchar_t* text, const wchar_t* caption, bool allowContinue) {
  if (allowContinue && UsesPresetAnswer()) {
    DisplayMessageBox(text, caption, kErrorStyle, 0);
    return PresetAnswer() == platform::answer_ok;
  }
  if (allowContinue) return DisplayMessageBox(text, caption, kErrorChoiceStyle, 0) == platform::answer_ok;
  DisplayMessageBox(text, caption, kErrorStyle, 0);
  return false;
}

uint32_t MessageBoxStyleOfType(int type) {
  switch (type) {
    case CQevMessages::eQevError: return kErrorStyle;
    case CQevMessages::eQevWarning: return kWarningStyle;
    default: return kInformationStyle;
  }
}
