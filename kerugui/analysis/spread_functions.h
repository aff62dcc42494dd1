// The diffraction intensity at image points from the stored rays' phasors: at one point,
// and along sections through the centroid.
#pragma once

// Width of a sampled profile at 1/e^2 of its peak, interpolated between samples and
// scaled by the step; 0 without a peak or fewer than two samples.
double profile_width_1e2(int n, double step, const double* samples);

int point_spread_command();    // slot 205: command 371
int spread_profile_command();  // slot 220: command 381
