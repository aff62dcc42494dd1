#pragma once
// The one way every entry point of the class-based code ends a failure: an exception
// that was already shown is dropped, a logged one is named, a message is shown with its
// type, and anything else is reported under the entry point's name.
#include <exception>
#include <string>

#include "QevGlobals/QevErrors.h"
#include "QevGlobals/QevExceptions.h"
#include "QevGlobals/QevMessages.h"

// Runs body; true when it completed, false when it ended in an exception that is now
// reported.
template <typename Body>
bool QevRunEntryPoint(const std::wstring& where, Body&& body) {
  try {
    body();
    return true;
  } catch (const CQevReportedException&) {
  } catch (const CQevLoggedException&) {
    CQevErrors::GetErrorHandler()->ReportLoggedException(where.c_str(), true);
  } catch (const CQevMessageException& e) {
    CQevMessages::GetMessageHandler()->DisplayMessageEx(e.What(), CQevErrors::GetProductName(), e.Type(), true);
  } catch (const std::exception& e) {
    CQevErrors::GetErrorHandler()->ReportException(where.c_str(), e.what(), L"std::exception", true);
  } catch (...) {
    CQevErrors::GetErrorHandler()->ReportException(where.c_str(), L"catch(...)", L"unknown exception", true);
  }
  return false;
}
