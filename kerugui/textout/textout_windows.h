// The text output's windows as the shell and the other windows see them: the text areas and
// the spreadsheet's cells and mouse, the argument sheet, the browse list and the file and
// printer dialogs. The print layer that every command writes through is textout/textout.h.
#pragma once

#include "textout/browse_list.h"
#include "textout/file_dialog.h"
#include "textout/printer_dialogs.h"
#include "textout/sheets/argument_sheet.h"
#include "textout/sheets/sheet_cells.h"
#include "textout/sheets/sheet_mouse.h"
#include "textout/text_area.h"
