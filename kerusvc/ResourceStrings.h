#pragma once
// Texts of the language resource library, formatted and shown through the process-wide
// message handler with the error reporter's product name as caption.
#include "Platform/Geometry.h"
#include "Platform/Messages.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// String n of the language library. 0 gives an empty text without a report; a missing
// string is reported (the user may continue) and gives an empty text.
std::wstring GetResourceString(int n);

using ResourceArgument = std::variant<int, std::wstring>;
// A template with "%s" (a text), "%d" (a number) and "%%" (a per cent sign) filled in
// order. Any other conversion, or arguments that do not fit the template, throw
// std::invalid_argument: texts from outside only ever travel as arguments.
std::wstring FormatResourceText(const std::wstring& format, const std::vector<ResourceArgument>& arguments);

// A warning-kind message.
void ShowProductMessage(const std::wstring& text);
void ShowResourceMessage(int n, const std::vector<ResourceArgument>& arguments = {});
// The button pressed; n is also the box's test identifier.
int32_t ResourceMessageBox(uint32_t style, int n, const std::vector<ResourceArgument>& arguments);

// Where a dialog of that outer size goes when centred over the window that owns it: halves
// truncated towards zero, and never left of or above the screen's origin.
platform::Point CentreOver(platform::Rect owner, int width, int height);
// Centres the dialog over the window that owns it (the window that asked, for a dialog
// made with no owner of its own); nothing for a dialog that no window owns.
void CentreOverOwner(platform::Window dialog);
// The program's main window, none when unregistered: the owner of the download dialog,
// which outlives the window that asked for it.
platform::Window GetMainWindow();
