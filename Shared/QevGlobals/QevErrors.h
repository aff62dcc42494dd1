#pragma once
// The process-wide error reporter: formats assertion failures, errors and caught
// exceptions, shows them through the current message handler with the product name as
// caption, and throws CQevReportedException when the operation is to be abandoned.
#include <cstdint>
#include <memory>
#include <string>

class CQevErrors {
 public:
  static std::shared_ptr<CQevErrors> GetErrorHandler();
  static const wchar_t* GetProductName();
  static void InitializeErrorHandling(const std::wstring& productName);
  // exceptionTemplate holds three "%s" (kind, text, place); loggedTemplate one (place).
  static void SetExceptionStrings(const std::wstring& exceptionTemplate, const std::wstring& loggedTemplate);

  // Returns when the user continues; throws CQevReportedException when he cancels.
  void ReportErrorContinue(const wchar_t* text) const;
  [[noreturn]] void ReportErrorThrow(const wchar_t* text) const;
  // Returns only when allowContinue is true and the user continues.
  void ReportAssertionFailure(const wchar_t* sourceFile, int32_t line, const wchar_t* expression,
                              bool allowContinue) const;
  void ReportLoggedException(const wchar_t* where, bool showDialog) const;
  // kind may be null: the word "exception" then stands for it.
  void ReportException(const wchar_t* where, const wchar_t* what, const wchar_t* kind, bool showDialog) const;
  // what is the text of a standard exception (UTF-8).
  void ReportException(const wchar_t* where, const char* what, const wchar_t* kind, bool showDialog) const;

  // Back to the texts of a freshly loaded library. For tests.
  static void ResetErrorState();

 private:
  CQevErrors() = default;
  void ShowReport(const std::wstring& message, bool showDialog) const;
};

// The expression text of an assertion report: the condition, " && " and the message in
// quotation marks; the condition alone when there is no message, and "!" followed by the
// quoted message when there is no condition.
std::wstring QevAssertionExpression(const wchar_t* condition, const wchar_t* message);

// Reports a failed assertion through the process-wide reporter.
inline void QevReportAssertion(const wchar_t* sourceFile, int32_t line, const wchar_t* condition,
                               const wchar_t* message, bool allowContinue) {
  CQevErrors::GetErrorHandler()->ReportAssertionFailure(
      sourceFile, line, QevAssertionExpression(condition, message).c_str(), allowContinue);
}
