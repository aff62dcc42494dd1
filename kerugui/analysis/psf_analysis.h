// The FFT point-spread report: energy table, intensity moments, peak and widths.
#pragma once

int psf_analysis_command();  // slot 214: command 792 circles, every other number squares
