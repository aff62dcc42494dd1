#pragma once
// The print and page set-up dialogs as the workbench shows them: owned by the main frame,
// each with a Help button that opens its page of the help and leaves the dialog open.

#include <optional>

#include "Platform/CommonDialogs.h"

// The printer, pages and copies of one print; nothing when cancelled.
std::optional<platform::PrintSetup> ask_print(const platform::PrintSetup& setup);
// Paper, orientation and margins kept for later prints; nothing when cancelled.
std::optional<platform::PrintSetup> ask_page_setup(const platform::PrintSetup& setup);
