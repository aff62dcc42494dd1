#pragma once
// The program's name and version, for every deliverable: window and box titles, the About
// box, the preferences, and the build number that stamps compiled command-language files.

constexpr char program_name[] = "KERU";
constexpr int program_version_major = 22;
constexpr int program_version_minor = 2;
constexpr int program_version_release = 0;
constexpr int program_version_build = 22257;
constexpr bool program_official_release = true;
constexpr char program_version_text[] = "22.2";  // major.minor, as the preferences show it
