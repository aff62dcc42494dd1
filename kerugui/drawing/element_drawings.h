// Element drawings as the rest of the program sees them: the built-ins they install.
#pragma once

// Installs the element-drawing built-ins: defaults and record lines (slots 161, 162),
// delete-all (157) and the surface choice list (71).
void register_element_builtins();
// Installs the editor's entry (slot 156): commands 583 and 432 draw the element of a surface.
void register_element_editor();
// Makes surface n's record when missing and computes the element's data: 0, or the message
// of a surface that carries no element drawing or of missing memory.
int element_drawing_prepare(int n);
// Set when computing the element's data raised the diameter of an existing record.
extern int element_diameter_grew;
