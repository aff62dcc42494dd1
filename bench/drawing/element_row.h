// A row of identical singlets in n 1.5, with air after each, installed as the current lens
// for the drawing benchmarks; the lens globals point at it for the fixture's lifetime.
#pragma once

#include <cstring>
#include <vector>

#include "lens/condition_records.h"
#include "lens/lens_globals.h"
#include "lens/surface_array.h"
#include "raytrace/surface_geometry.h"

struct element_shape {
  double glass_curvature, air_curvature, glass_thickness, air_thickness, aperture, object_distance;
};

class element_row {
 public:
  element_row(int surfaces, const element_shape& shape) : surfaces_(surfaces + 2), media_(surfaces + 2) {
    for (std::size_t i = 0; i < surfaces_.size(); ++i) {
      surface_record& s = surfaces_[i];
      std::memset(&s, 0, sizeof s);
      s.medium_kind = s.medium_kind_before = medium_air;
      const bool glass = i % 2 == 1 && static_cast<int>(i) <= surfaces;
      media_[i].assign(4, glass ? 1.5 : 1.0);
      s.index_after = media_[i].data();
      if (i >= 1 && static_cast<int>(i) <= surfaces) {
        s.CV = glass ? shape.glass_curvature : shape.air_curvature;
        s.TH = glass ? shape.glass_thickness : shape.air_thickness;
        s.AP = shape.aperture;
        s.surface_type = 1;
      }
    }
    surfaces_[0].TH = shape.object_distance;
    surface_array = surfaces_.data();
    image_surface = surfaces + 1;
    num_wavelengths = 1;
    current_wavelength = 0;
    std::memset(&conditions, 0, sizeof conditions);
    conditions.values[0] = 30;   // elevation
    conditions.values[1] = 240;  // azimuth
    drawing_conditions = &conditions;
  }
  ~element_row() {
    drawing_conditions = nullptr;
    surface_array = nullptr;
  }

  drawing_conditions_record conditions;

 private:
  std::vector<surface_record> surfaces_;
  std::vector<std::vector<double>> media_;
};
