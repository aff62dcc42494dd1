// The sheets the lens spreadsheet's buttons open over it for the lens as a whole: the
// wavelengths, the system notes and the system data, each with its own undo slot, and the
// standard-wavelength choice the wavelength cells share.
#pragma once

struct cell_event_record;

// Table glasses keep one index per wavelength position: while one holds real indices the
// number, order and values of the wavelengths stay as they are (weights may change).
bool wavelengths_held_by_table_glass();
// The wavelength that stands in for one that cannot be: the first default wavelength of the
// preferences when it lies in (0, 100] micrometres, else the d line.
double default_wavelength();
// A value typed into a wavelength cell (row 0-based): stored when positive (a box when it
// lies outside 0.24 to 2.4 micrometres), refused with a box when not positive or while a
// table glass holds the wavelengths.
void enter_wavelength_value(int row, double v);
// The standard spectral lines offered for wavelength row, the present one marked; the
// answer replaces it. 0, or the status of a cancelled prompt.
int choose_standard_wavelength(int row);

// Built-in slot 154 and the sheet's callback.
int open_wavelengths_spreadsheet();
int wavelength_sheet_callback(cell_event_record& event);
int open_system_notes_sheet();
int open_system_data_sheet();
// Built-in slot 153: by its integer argument the drawing conditions (0), the optimization
// conditions (3), the spot settings (4), the system data (6) or the system notes (7).
int open_lens_sheet_command();
