// The paraxial built-ins as the run time calls them (they read ccl_command and ccl_args),
// and what they share.
#pragma once

int paraxial_trace_listing();      // slot 125: commands 347, 349-354
int paraxial_constants_command();  // slot 126: command 348 (355: paraxial_value_function)
int paraxial_value_function();     // command 355 as a function: one paraxial number
int scale_lens_command();          // slot 127: commands 356 and 364
int paraxial_listing_command();    // slot 128
int aberration_listing_command();  // slot 129

// 0, or the refusal of a surface number outside 0 .. image surface.
int check_listing_range(int first, int last);

// Makes a 1-based wavelength number current for one command and restores the previous one.
class wavelength_for_command {
 public:
  explicit wavelength_for_command(int number);
  ~wavelength_for_command();
  wavelength_for_command(const wavelength_for_command&) = delete;
  wavelength_for_command& operator=(const wavelength_for_command&) = delete;

 private:
  int saved_;
};
int astigmatic_beam_command();  // slot 133: command 370
