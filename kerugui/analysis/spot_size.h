// The geometric size of the spot at a focus shift, given or chosen as the best RMS focus.
#pragma once

// RMS sizes (y, x, radial) and centroid of the stored spot at focus shift f, the shift that
// was used for them.
struct spot_size_figures {
  double focus, rms_y, rms_x, rms_r, centroid_y, centroid_x;
};
// Focus kind 0 takes the shift given; 1, 2 and 3 the best radial, x and y focus.
spot_size_figures spot_size_at(int kind, double focus);
void print_spot_size_report(int kind, double focus);

int spot_size_command();              // slot 200: command 777
int spot_diagram_and_size_command();  // slot 211: command 374, recorded as 777
