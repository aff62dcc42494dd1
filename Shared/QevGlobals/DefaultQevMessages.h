#pragma once
// The console message handler: installed from library load until a program installs
// its own; console programs keep it. Text goes out as UTF-8.
#include <iosfwd>
#include <string>

#include "QevGlobals/QevMessageHandler.h"

class CDefaultQevMessages : public CQevMessageHandler {
 public:
  // The library's own instance uses the process's standard streams; tests give others.
  CDefaultQevMessages();
  CDefaultQevMessages(std::ostream& out, std::ostream& err, std::istream& in);

  void DisplayMessage(const wchar_t* text, const wchar_t* caption, int type) override;
  int32_t DisplayMessageBox(const wchar_t* text, const wchar_t* caption, uint32_t style, uint32_t id) override;
  void DisplayMessageEx(const wchar_t* text, const wchar_t* caption, int type, bool flag) override;
  bool DisplaySuppressibleMessage(const wchar_t* text, const wchar_t* caption, const wchar_t* checkText, int type,
                                  bool skipWhenAutomated) override;
  bool DisplayErrorMessage(const wchar_t* text, const wchar_t* caption, bool allowContinue) override;

 private:
  // The character 1 (code 49) means yes or continue.
  bool AnswerIsYes();

  std::ostream& m_Out;
  std::ostream& m_Err;
  std::istream& m_In;
};
