// The workbench's message handler: every message of the error reporter and of the
// class-based code appears in a message box owned by the window that asks (the one the user
// is working in, else the main window), and the question
// whether to show a message again in a small dialog. Headless, the boxes print to
// standard error and take the scripted answers.
#pragma once

#include "Platform/BoxMessages.h"
#include "Platform/Geometry.h"
#include "Platform/Messages.h"
#include "QevGlobals/QevProcessValues.h"

#include <cstdint>
#include <string>

class CQevWin32DialogMessages : public CQevBoxMessages {
 public:
  int32_t DisplayMessageBox(const wchar_t* text, const wchar_t* caption, uint32_t style, uint32_t id) override;
  bool DisplaySuppressibleMessage(const wchar_t* text, const wchar_t* caption, const wchar_t* checkText, int type,
                                  bool skipWhenAutomated) override;
};

// Starts error handling under the program's name and makes the program's one dialog
// handler current.
void InstallWin32DialogMessages(const std::wstring& programName);

// Where the suppressible dialog's centre goes: the owner's centre, unless the dialog
// would then reach above or left of the screen's origin, when the desktop's centre.
platform::Point SuppressibleDialogCentre(platform::Rect owner, int dialogWidth, int dialogHeight,
                                         platform::Rect desktop);

// Window handles as the process-wide values keep them.
QevWindowHandle ToQevWindowHandle(platform::Window w);
platform::Window FromQevWindowHandle(QevWindowHandle handle);
