#include "kerusvc/ExportFrame.h"

#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevExceptions.h"
#include "QevGlobals/QevMessages.h"

#include <exception>

bool RunInExportFrame(const wchar_t* sourceName, const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const CQevReportedException&) {
    // Already shown.
  } catch (const CQevLoggedException&) {
    CQevErrors::GetErrorHandler()->ReportLoggedException(sourceName, true);
  } catch (const CQevMessageException& e) {
    CQevMessages::GetMessageHandler()->DisplayMessageEx(e.What(), CQevErrors::GetProductName(), e.Type(), true);
  } catch (const std::exception& e) {
    CQevErrors::GetErrorHandler()->ReportException(sourceName, e.what(), L"std::exception", true);
  } catch (...) {
    CQevErrors::GetErrorHandler()->ReportException(sourceName, L"catch(...)", L"unknown exception", true);
  }
  return false;
}
