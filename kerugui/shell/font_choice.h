#pragma once
// The two fonts the program draws its text in: the fixed-width font of the text areas, the
// command line and the editor, and the variable-width font of the message lines. Start-up
// takes them from the fonts file; a role the file does not give keeps the stock font, and
// so does every role of a missing, short or damaged file, without a message.

#include "Platform/DeviceContext.h"
#include "Platform/Messages.h"

// Reads the fonts file and hands the text font to the text areas; called before the
// windows are made.
void load_program_fonts();
// The fonts in use: the chosen ones, else the stock ones (the text areas' at the size of
// their cells).
platform::FontSpec text_font_spec();
platform::FontSpec control_font_spec();
platform::Font control_font();
// A control of text (the command line, the editor) or a message line takes the chosen
// font; without a chosen one it keeps its own.
void use_text_font(platform::Window control);
void use_control_font(platform::Window control);
// Back to the stock fonts (tests).
void reset_program_fonts();

// Command 208: the fixed-width font, then the variable-width one, chosen in the platform's
// font chooser and written to the fonts file for the next start; with the debug switch on
// both are reported. 0 also when a chooser is cancelled (nothing written), status_prepared with
// message -207 when the file cannot be written.
int choose_font_report();
