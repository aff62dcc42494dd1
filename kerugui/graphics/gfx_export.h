#pragma once
// The picture of the current graphics window leaving the program: HPGL plot files,
// bitmap and metafile pictures, the printer (a PDF file when headless).

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace platform {
class Bitmap;
struct PrintSetup;
}  // namespace platform

// Export kinds: what a file name's extension chooses.
enum gfx_export_kind : int {
  gfx_export_hpgl = 0,
  gfx_export_wmf = 1,
  gfx_export_placeable_wmf = 2,
  gfx_export_none = 3,
  gfx_export_bmp = 4,
  gfx_export_rle = 5,
  gfx_export_emf = 6,
  gfx_export_png = 7,
};

// Settings of the plot (preferences Graphics_alternate_mode, Graphics_HPGL2) and the kind
// ".wmf" names get.
extern bool gfx_plot_rotated;
extern int wmf_kind;
// The last graphics output: its file, and 1 when it went to a file, 0 to the printer (kept
// for the next start as Plot_file and Plot_destination).
std::string gfx_plot_file_name();
int gfx_plot_destination();
// Takes the plot settings from the preferences (when they are loaded).
void gfx_read_plot_preferences();

// 0; -10 without a graphics window; status_prepared with the message prepared (file not created,
// or written short).
int gfx_write_hpgl(const std::string& file_name);
gfx_export_kind gfx_export_kind_of(const std::string& file_name);

// The current window's picture drawn anew at another size (a page, a metafile, a bitmap),
// its view and zoom kept: while this lives the window's size and the pixel origin are the
// ones given and drawing paints at once.
class gfx_drawing_at_size {
 public:
  gfx_drawing_at_size(int width, int height, platform::Point origin = {0, 0});
  ~gfx_drawing_at_size();
  gfx_drawing_at_size(const gfx_drawing_at_size&) = delete;
  gfx_drawing_at_size& operator=(const gfx_drawing_at_size&) = delete;

 private:
  int width_, height_, paint_now_;
};

// The current window's picture as it shows it, at the window's whole size: a zoomed window
// gives its scroll bars' strips to its picture too, as an unzoomed window of that size
// shows it. Bitmap files and the clipboard's bitmap take it.
platform::Bitmap gfx_window_picture();

// mode 1 an uncompressed bitmap file, 2 run-length encoded, 0 only builds the image. 0;
// -107 without a window; status_prepared with the message prepared.
int gfx_write_dib_file(const std::string& file_name, int mode);
int gfx_write_bmp(const std::string& file_name);
int gfx_write_rle(const std::string& file_name);
int gfx_write_png(const std::string& file_name);

// Metafiles: kind 0 a Windows metafile, 1 the same placeable, 2 an enhanced metafile, 3 (no
// name) the window's bitmap; without a name the picture goes to the clipboard (a window
// with OpenGL lists always as a bitmap). 0; -107 without a window; status_prepared with the message
// prepared (file not written, clipboard not available).
int gfx_metafile(const std::string& file_name, int kind);
// The picture's size A x B (half the device half-sizes), the pen share p and the mapping
// of a metafile of the kind; the frame (hundredths of a millimetre) of enhanced ones.
struct gfx_metafile_geometry {
  int a = 0, b = 0, p = 0;
  platform::Point window_origin, window_extent, viewport_extent;
  platform::Rect frame;
};
gfx_metafile_geometry gfx_metafile_layout(int kind);
// The metafile's records for kind 0 (also 1) or 2, header first, without a placeable header.
std::vector<std::uint8_t> gfx_metafile_bytes(int kind);
// Preference Graphics_emf_sizing: enhanced metafiles 150 mm wide.
extern bool gfx_emf_sizing;

// The bitmap file's bytes for a picture of palette indexes (rows top down, width each).
std::vector<std::uint8_t> gfx_dib_bytes(const std::vector<std::uint8_t>& indexes, int width, int height,
                                        bool run_length);
// Eight-bit run-length encoding of rows of indexes (bottom row first), with its end marks.
std::vector<std::uint8_t> gfx_rle8_encode(const std::vector<std::uint8_t>& indexes, int width, int height);

// Picture share of a printed page, in percent of the page's width and height.
struct gfx_page_fit {
  double sx = 100;
  double sy = 100;
};
gfx_page_fit gfx_print_page_fit(int width_mm, int height_mm, const platform::Rect& margins, int scale);

// The graphics printer as the printer set-up left it, used by every print without the dialog.
platform::PrintSetup& gfx_print_setup();
// to_file 1 writes a file (named, or asked for), 0 prints (after the print dialog when ask).
int gfx_print(int to_file, int ask, const std::string& file_name);
// The picture of the current window in a file of the kind.
int gfx_export_file(const std::string& file_name, gfx_export_kind kind);
