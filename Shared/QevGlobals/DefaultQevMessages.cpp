#include "QevGlobals/DefaultQevMessages.h"

#include <iostream>

#include "QevGlobals/QevText.h"

namespace {

const wchar_t* const kAssertionCancel = L"Assertion Failed: %s\n\tAn error occurred during operation.\n";
const wchar_t* const kAssertionContinue =
    L"Assertion Failed: %s\n\tAn error occurred during operation.\nEnter 1 to continue operation.\n"
    L"Enter any other character to cancel operation.";
const wchar_t* const kErrorTrailerCancel = L"\n\nAn error occurred, the current operation has been canceled.\n";
const wchar_t* const kErrorTrailerContinue =
    L"\n\nAn error occurred during the current command.\n\nEnter 1 to continue operation.\n"
    L"Enter any other character to cancel operation.";
const wchar_t* const kSuppressibleSuffix =
    L"\n\nEnter 1 to suppress the display of this message.\n"
    L"Enter any other character continue to display the message.\n";

constexpr int32_t kYesCharacter = 49;

void Write(std::ostream& stream, const wchar_t* text) {
  if (text) stream << QevWideToUtf8Lenient(text);
}

}  // namespace

CDefaultQevMessages::CDefaultQevMessages() : CDefaultQevMessages(std::cout, std::cerr, std::cin) {}

CDefaultQevMessages::CDefaultQevMessages(std::ostream& out, std::ostream& err, std::istream& in)
    : CQevMessageHandler({kAssertionCancel, kAssertionContinue, kErrorTrailerCancel, kErrorTrailerContinue}),
      m_Out(out),
      m_Err(err),
      m_In(in) {}

void CDefaultQevMessages::DisplayMessage(const wchar_t* text, const wchar_t* caption, int type) {
  std::ostream& stream = type == eQevInformation ? m_Out : m_Err;
  if (caption) {
    Write(stream, caption);
    stream << ": ";
  }
  Write(stream, text);
  stream.flush();
}

void CDefaultQevMessages::DisplayMessageEx(const wchar_t* text, const wchar_t* caption, int type, bool) {
  std::wstring copy = text ? text : L"";
  if (!copy.empty() && copy.back() != L'\n') copy += L'\n';
  DisplayMessage(copy.c_str(), caption, type);
}

int32_t CDefaultQevMessages::DisplayMessageBox(const wchar_t* text, const wchar_t* caption, uint32_t, uint32_t id) {
  // A box stands alone: what is printed next must not run on in its last line.
  DisplayMessageEx(text, caption, eQevWarning, false);
  return GetTestDisplayMessageBoxReturn(id);
}

bool CDefaultQevMessages::DisplaySuppressibleMessage(const wchar_t* text, const wchar_t* caption, const wchar_t*,
                                                     int type, bool) {
  std::wstring message = text ? text : L"";
  message += kSuppressibleSuffix;
  DisplayMessage(message.c_str(), caption, type);
  return AnswerIsYes();
}

bool CDefaultQevMessages::DisplayErrorMessage(const wchar_t* text, const wchar_t* caption, bool allowContinue) {
  if (caption) {
    Write(m_Err, caption);
    m_Err << ": ";
  }
  Write(m_Err, text);
  m_Err << '\n';
  m_Err.flush();
  if (!allowContinue) return false;
  return AnswerIsYes();
}

bool CDefaultQevMessages::AnswerIsYes() {
  if (UsesPresetAnswer()) return PresetAnswer() == kYesCharacter;
  // Formatted read of one character: leading white space is skipped, and a failed read
  // is an answer other than 1.
  char answer = 0;
  if (!(m_In >> answer)) {
    m_In.clear();
    return false;
  }
  // The answer is one character: the rest of a UTF-8 sequence must not answer the next
  // question. A lead byte comes with its continuation bytes, so this never waits.
  if ((static_cast<unsigned char>(answer) & 0xC0) == 0xC0)
    while ((m_In.peek() & 0xC0) == 0x80) m_In.get();
  return answer == '1';
}
