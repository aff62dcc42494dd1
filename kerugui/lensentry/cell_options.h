// What the lens spreadsheet's option pop-ups share with the sheets they open.
#pragma once

// Removes the index and dispersion variables of the surface's glass.
void drop_glass_variables(int s);

// The sheets a glass choice opens over the lens spreadsheet: the glasses of catalog k to
// choose from and the surface's glass as a table of indices. Each returns 0 or a refusal.
int open_catalog_glass_sheet(int s, int k);
int open_table_glass_sheet(int s);
// The special apertures of surface s, from the aperture pop-up: an undo copy unless the sheet
// only comes back, a first entry when the surface has none, then the sheet. 0 or a refusal.
int open_special_aperture_sheet(int s);
