#pragma once
// The printer set-up command: the printer, its paper and margins chosen once for the text
// windows or for the graphics windows, and used by every later print without a dialog.

// Built-in 115 (`printer_setup graphics`): the graphics printer when graphics is not 0,
// else the text printer. Always 0; a cancelled dialog keeps the printer as it was.
int printer_setup_command();
