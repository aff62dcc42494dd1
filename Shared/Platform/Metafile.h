// A metafile being recorded: a paint device whose drawing becomes the records of a Windows
// metafile (16-bit coordinates) or an enhanced metafile, written by our own code. A
// DeviceContext over device() draws into it like into any canvas; finish() gives the bytes.
#pragma once

#include "Platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPaintDevice;

namespace platform {

class Bitmap;

enum class MetafileKind { windows, enhanced };

struct MetafileSetup {
  MetafileKind kind = MetafileKind::windows;
  int width = 0;  // the picture's logical size, what the drawing code sees as the device
  int height = 0;
  // Anisotropic mapping: the window (logical units) onto the viewport (reference pixels).
  Point window_origin;
  Point window_extent;
  Point viewport_extent;  // enhanced metafiles only
  // Enhanced metafiles: the picture frame in hundredths of a millimetre, the reference
  // device in pixels and millimetres, and the description (two texts).
  Rect frame;
  Point reference_pixels{1920, 1080};
  Point reference_mm{508, 286};
  std::string application;
  std::string picture;
};

class Metafile {
 public:
  explicit Metafile(const MetafileSetup& setup);
  ~Metafile();
  Metafile(const Metafile&) = delete;
  Metafile& operator=(const Metafile&) = delete;

  QPaintDevice* device();
  // A bitmap stretched over the rectangle (logical units).
  void stretch_bitmap(Rect dest, const Bitmap& picture);
  // A logical palette, selected and realised: the colours the picture uses.
  void select_palette(const std::vector<Colour>& colours);
  // Ends the metafile (no drawing after this) and gives its bytes, header first.
  std::vector<std::uint8_t> finish();

 private:
  struct Recorder;
  std::unique_ptr<Recorder> recorder_;
};

// The 22-byte header that makes a Windows metafile placeable: the key 0x9AC6CDD7, handle 0,
// the bounding box (16-bit), units per inch, reserved 0 and the exclusive-or checksum of
// the ten 16-bit words before it.
std::vector<std::uint8_t> placeable_metafile_header(Rect box, int units_per_inch);

}  // namespace platform
