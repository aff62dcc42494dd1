// The medium commands, for the surface-data built-in that dispatches them.
#pragma once

int glass_command();
int model_glass_command();
// AIR, AIF, RFL and RFH on the current surface: the medium of the kind under the name, and its echo.
int medium_word_command(int kind, const char* name);
