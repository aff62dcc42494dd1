#include "QevGlobals/QevErrors.h"

#include "QevGlobals/QevExceptions.h"
#include "QevGlobals/QevMessages.h"
#include "QevGlobals/QevText.h"

namespace {

const wchar_t* const kInitialProductName = L"QevErrors";
const wchar_t* const kInitialExceptionTemplate =
    L"Exception Caught: A %s was caught (%s)\n%s did not complete successfully.";
const wchar_t* const kInitialLoggedTemplate = L"%s did not complete successfully, check message log for details.";

struct ErrorState {
  std::wstring productName = kInitialProductName;
  std::wstring exceptionTemplate = kInitialExceptionTemplate;
  std::wstring loggedTemplate = kInitialLoggedTemplate;
  std::shared_ptr<CQevErrors> reporter;
};

ErrorState& State() {
  static ErrorState state;
  return state;
}

[[maybe_unused]] const ErrorState& loadTimeState = State();

// Puts argument into the first "%s" at or after cursor, or appends ": " and the argument
// when there is none. The cursor then stands after the inserted text, so a "%s" inside
// an argument (an exception's text may hold one) never takes the next argument.
void FillTemplate(std::wstring& message, size_t& cursor, const std::wstring& argument) {
  const size_t at = message.find(L"%s", cursor);
  if (at == std::wstring::npos) {
    message += L": ";
    message += argument;
    cursor = message.size();
    return;
  }
  message.replace(at, 2, argument);
  cursor = at + argument.size();
}

std::wstring FillOnce(const std::wstring& templateText, const std::wstring& argument) {
  std::wstring message = templateText;
  size_t cursor = 0;
  FillTemplate(message, cursor, argument);
  return message;
}

std::wstring FileNamePart(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

const wchar_t* const kDisplayedError = L"CQevErrors::ReportError: Displayed error message.";

}  // namespace

std::shared_ptr<CQevErrors> CQevErrors::GetErrorHandler() {
  auto& reporter = State().reporter;
  if (!reporter) reporter.reset(new CQevErrors());
  return reporter;
}

const wchar_t* CQevErrors::GetProductName() { return State().productName.c_str(); }

void CQevErrors::InitializeErrorHandling(const std::wstring& productName) {
  State().productName = productName;
  GetErrorHandler();
}

void CQevErrors::SetExceptionStrings(const std::wstring& exceptionTemplate, const std::wstring& loggedTemplate) {
  State().exceptionTemplate = exceptionTemplate;
  State().loggedTemplate = loggedTemplate;
}

void CQevErrors::ResetErrorState() { State() = ErrorState(); }

void CQevErrors::ReportErrorContinue(const wchar_t* text) const {
  CQevMessages* handler = CQevMessages::GetMessageHandler();
  const std::wstring message = std::wstring(text ? text : L"") + handler->GetErrorTrailer(true);
  if (!handler->DisplayErrorMessage(message.c_str(), GetProductName(), true))
    throw CQevReportedException(kDisplayedError);
}

void CQevErrors::ReportErrorThrow(const wchar_t* text) const {
  CQevMessages* handler = CQevMessages::GetMessageHandler();
  const std::wstring message = std::wstring(text ? text : L"") + handler->GetErrorTrailer(false);
  handler->DisplayErrorMessage(message.c_str(), GetProductName(), false);
  throw CQevReportedException(kDisplayedError);
}

void CQevErrors::ReportAssertionFailure(const wchar_t* sourceFile, int32_t line, const wchar_t* expression,
                                        bool allowContinue) const {
  const std::wstring detail = L"( " + std::wstring(expression ? expression : L"") + L" ), " +
                              FileNamePart(sourceFile ? sourceFile : L"") + L", " + std::to_wstring(line);
  CQevMessages* handler = CQevMessages::GetMessageHandler();
  const std::wstring message = FillOnce(handler->GetAssertionString(allowContinue), detail);
  if (!handler->DisplayErrorMessage(message.c_str(), GetProductName(), allowContinue))
    throw CQevReportedException(L"CQevErrors::ReportAssertionFailure: Assertion failed.");
}

void CQevErrors::ReportLoggedException(const wchar_t* where, bool showDialog) const {
  ShowReport(FillOnce(State().loggedTemplate, where ? where : L""), showDialog);
}

void CQevErrors::ReportException(const wchar_t* where, const wchar_t* what, const wchar_t* kind,
                                 bool showDialog) const {
  std::wstring message = State().exceptionTemplate;
  size_t cursor = 0;
  FillTemplate(message, cursor, kind ? kind : L"exception");
  FillTemplate(message, cursor, what ? what : L"");
  FillTemplate(message, cursor, where ? where : L"");
  ShowReport(message, showDialog);
}

void CQevErrors::ReportException(const wchar_t* where, const char* what, const wchar_t* kind, bool showDialog) const {
  ReportException(where, QevUtf8ToWideLenient(what ? what : "").c_str(), kind, showDialog);
}

void CQevErrors::ShowReport(const std::wstring& message, bool showDialog) const {
  CQevMessages* handler = CQevMessages::GetMessageHandler();
  if (showDialog) {
    handler->DisplayErrorMessage(message.c_str(), GetProductName(), false);
    return;
  }
  handler->DisplayMessage((message + L"\n").c_str(), GetProductName(), CQevMessages::eQevError);
}

std::wstring QevAssertionExpression(const wchar_t* condition, const wchar_t* message) {
  const std::wstring quoted = message ? L"\"" + std::wstring(message) + L"\"" : L"";
  if (!condition || !*condition) return L"!" + quoted;
  if (!message) return condition;
  return std::wstring(condition) + L" && " + quoted;
}
