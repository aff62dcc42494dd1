#pragma once
// The printer set-up command: the page set-up (paper, orientation, margins; headless the
// PDF file that stands for the printer) chosen once for the text windows or for the
// graphics windows, and used by every later print without a dialog.

// Built-in 115 (`printer_setup graphics`): the graphics printer when graphics is not 0,
// else the text printer. Always 0; a cancelled dialog keeps the set-up as it was.
int printer_setup_command();
