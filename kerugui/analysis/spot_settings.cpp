#include "analysis/spot_settings.h"

#include "lens/lens.h"

namespace {

spot_settings_record settings_record;

}  // namespace

void set_analysis_defaults() {
  settings_record = {17.03, 1.0, 1.0, 1000.0, 25.0, 1, 0, 0};
  spot_settings = &settings_record;
}

spot_settings_record& spot_settings_in_force() {
  if (spot_settings == nullptr) set_analysis_defaults();
  return *spot_settings;
}
