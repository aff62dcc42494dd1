// Wavefront reports about a chosen reference point: P-V, RMS and Strehl ratio.
#pragma once

// Prints the heading of a focus reference kind and computes its point (y, x, focus) for
// wavelength k (all wavelengths at or above preference 10).
void spot_focus_reference(int kind, int k, double& y, double& x, double& focus);
// What the one-wavelength report prints: P-V and RMS (waves, or lens units with OPD in
// waves off), Strehl ratio, the point and the focus shift shown.
struct spot_focus_figures {
  double pv, rms, strehl, y, x, focus;
};
// The report's heading and figures for one wavelength; y, x are the offsets (kind 0) or
// the point from the chief ray's image point at the focus (kind 3).
spot_focus_figures spot_focus_report_figures(int kind, int k, double y, double x, double focus);
// The same, printed on one line.
void print_spot_focus_report(int kind, int k, double y, double x, double focus);
// All wavelengths.
void print_spot_focus_report_2(int kind, double y, double x, double focus);

int spot_focus_listing_command();    // slot 201: command 778
int spot_focus_listing_command_2();  // slot 202: command 779
