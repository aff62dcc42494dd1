#pragma once
// One run of the message-string compiler from its command line to its exit code:
// 0 success or nothing to compile, 8 errors.

inline constexpr int CP_EXIT_OK = 0;
inline constexpr int CP_EXIT_ERRORS = 8;

int run_message_compiler(int argc, const char* const* argv);
