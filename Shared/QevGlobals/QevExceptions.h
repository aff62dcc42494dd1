#pragma once
// The system's own failures, thrown and caught by value. Each copy owns its text.
//   CQevReportedException: already shown to the user; catchers show nothing more.
//   CQevLoggedException:   details already logged; catchers call ReportLoggedException.
//   CQevMessageException:  a message for the user, shown with its type.
#include <optional>
#include <string>

class CQevReportedException {
 public:
  CQevReportedException() = default;
  explicit CQevReportedException(const std::wstring& text) : m_Text(text) {}
  // The text, or an empty string when there is none.
  const wchar_t* What() const { return m_Text ? m_Text->c_str() : L""; }

 private:
  std::optional<std::wstring> m_Text;
};

class CQevLoggedException {
 public:
  explicit CQevLoggedException(const std::wstring& text) : m_Text(text) {}
  const wchar_t* What() const { return m_Text ? m_Text->c_str() : L""; }

 private:
  std::optional<std::wstring> m_Text;
};

class CQevMessageException {
 public:
  CQevMessageException() = default;
  // type: a CQevMessages::eQevMessageType value.
  CQevMessageException(const std::wstring& text, int type) : m_Text(text), m_Type(type) {}
  const wchar_t* What() const { return m_Text ? m_Text->c_str() : L""; }
  int Type() const { return m_Type; }

 private:
  std::optional<std::wstring> m_Text;
  int m_Type = 0;
};
