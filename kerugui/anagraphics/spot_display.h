// The spot display window and the spot dialog's front end.
#pragma once

// The command and frame code of the spot display.
constexpr int spot_display_code = 813;

// Built-in slot 231: reference (0 centroid, 1 chief ray, 2 image coordinates), marking (0
// dots, else a symbol per wavelength), focus shift, scale (0 automatic). 0, -217, -10 or
// the spot diagram's status.
int plot_spot_display();
// Built-in slot 235: action 0 spot listing, 1 spot display (argument 11 sets the Airy
// circle switch), 2 spot data table, other nothing; runs as the plain command it becomes.
int plot_spot_display_ext();
