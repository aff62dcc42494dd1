// The element drawing in the current graphics window.
#pragma once

// Draws the element whose first surface is n from its record and current_element (computed
// just before); 0 also when the window is held (the user is told).
int draw_element_drawing(int n);
