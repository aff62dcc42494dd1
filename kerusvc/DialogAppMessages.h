#pragma once
// A message handler for programs built as dialog applications: every message in a
// system message box owned by the active window, suppressible ones in dialog 5001. The
// library keeps one idle instance; the workbench installs its own handler instead.
#include "Platform/BoxMessages.h"
#include "Platform/Messages.h"

#include <string>

class CQevDialogAppMessages : public CQevBoxMessages {
 public:
  int32_t DisplayMessageBox(const wchar_t* text, const wchar_t* caption, uint32_t style, uint32_t id) override;
  bool DisplaySuppressibleMessage(const wchar_t* text, const wchar_t* caption, const wchar_t* checkText, int type,
                                  bool skipWhenAutomated) override;
};

// The library's instance.
CQevDialogAppMessages& GetDialogAppMessages();

// The message with a line feed put in where a line would pass 82 columns (tabs count
// four): at the last blank before, else at the character itself.
std::wstring WrapSuppressibleMessage(const std::wstring& text);
// Puts the wrapped message into dialog 5001 and makes room for its lines: 13 pixels for
// each line feed, the check box and the OK button moved down as much.
void LayoutSuppressibleDialog(platform::Window dialog, const std::wstring& text);
