// Element drawings as the rest of the program sees them: the built-ins they install.
#pragma once

// Installs the element-drawing built-ins: defaults and record lines (slots 161, 162),
// delete-all (157) and the surface choice list (71).
void register_element_builtins();
// Installs the editor's entries: 583 draws the element of a surface, 432 (slot 156) opens its
// element sheet, 431 (slot 155) the lens-wide defaults sheet.
void register_element_editor();
// The element sheet of surface n's element, as the special-data editor opens it; a surface
// that carries no element drawing is refused with a message.
int element_drawing_edit_surface(int n);
// Makes surface n's record when missing and computes the element's data: 0, or the message
// of a surface that carries no element drawing or of missing memory.
int element_drawing_prepare(int n);
// Set when computing the element's data raised the diameter of an existing record.
extern int element_diameter_grew;
