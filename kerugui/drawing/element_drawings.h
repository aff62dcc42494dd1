// Element drawings as the rest of the program sees them: the built-ins they install.
#pragma once

// Installs the element-drawing built-ins: defaults and record lines (slots 161, 162),
// delete-all (157) and the surface choice list (71).
void register_element_builtins();
