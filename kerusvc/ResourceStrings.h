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

// Where a dialog of that outer size goes when centred over the main window: halves
// truncated towards zero, and never left of or above the screen's origin.
platform::Point CentreOver(platform::Rect main, int width, int height);
// Centres the dialog over the program's main window; nothing without a main window.
void AttachToMainWindow(platform::Window dialog);
// The program's main window (the owner of kerusvc's dialogs), none when unregistered.
platform::Window GetMainWindow();
