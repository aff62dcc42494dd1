#include <gtest/gtest.h>

#include "lens/lens_globals.h"
#include "lens/lens_reset.h"
#include "lens/preferences.h"
#include "lens/surface_array.h"

TEST(NewLens, Builds) {
  reset_lens_database();
  ASSERT_EQ(pref_store_layout(), 0);
}
