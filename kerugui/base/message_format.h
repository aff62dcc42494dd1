// The text of a numbered message with its typed arguments put in: every layer that words a
// message (a reason, a label) into a text of its own formats it here.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/report_sink.h"

// Each conversion of text takes the next argument when that argument is of its kind; one
// without a fitting argument stays as written.
std::string format_message(std::string_view text, std::span<const message_arg> args);
std::string format_message(std::string_view text, message_args args);
