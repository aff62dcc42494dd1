// The workbench's message handler: every message of the error reporter and of the
// class-based code appears in a message box owned by the main window, and the question
// whether to show a message again in a small dialog. Headless, the boxes print to
// standard error and take the scripted answers.
#pragma once

#include "Platform/Geometry.h"
#include "Platform/Messages.h"
#include "QevGlobals/QevMessages.h"
#include "QevGlobals/QevProcessValues.h"

#include <cstdint>
#include <string>

class CQevWin32DialogMessages : public CQevMessages
{
public:
    CQevWin32DialogMessages();

    void DisplayMessage(const wchar_t* text, const wchar_t* caption, int type) override;
    int32_t DisplayMessageBox(const wchar_t* text, const wchar_t* caption, uint32_t style,
                              uint32_t id) override;
    void DisplayMessageEx(const wchar_t* text, const wchar_t* caption, int type, bool flag) override;
    bool DisplaySuppressibleMessage(const wchar_t* text, const wchar_t* caption, const wchar_t* checkText,
                                    int type, bool skipWhenAutomated) override;
    bool DisplayErrorMessage(const wchar_t* text, const wchar_t* caption, bool allowContinue) override;
    void SetAssertionStrings(const std::wstring& cancelOnly, const std::wstring& continueOrCancel) override;
    std::wstring GetAssertionString(bool allowContinue) const override;
    std::wstring GetErrorTrailer(bool allowContinue) const override;
    void SetPresetAnswer(bool usePreset, int32_t answer) override;

private:
    std::wstring m_AssertionCancel;
    std::wstring m_AssertionContinue;
    int32_t m_PresetAnswer = 0;
    bool m_bUsePreset = false;
};

// Starts error handling under the program's name and makes the program's one dialog
// handler current.
void InstallWin32DialogMessages(const std::wstring& programName);

// The main application window when one is set, else the active window, else none.
platform::Window GetMessageBoxOwner();

// The style word of a message of the given type: 2 error, 1 warning, else information.
uint32_t MessageBoxStyleOfType(int type);

// Where the suppressible dialog's centre goes: the owner's centre, unless the dialog
// would then reach above or left of the screen's origin, when the desktop's centre.
platform::Point SuppressibleDialogCentre(platform::Rect owner, int dialogWidth, int dialogHeight,
                                         platform::Rect desktop);

// Window handles as the process-wide values keep them.
QevWindowHandle ToQevWindowHandle(platform::Window w);
platform::Window FromQevWindowHandle(QevWindowHandle handle);
