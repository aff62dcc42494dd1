// The fixed-width numbers of the tolerance listings.
#include <string>

#include "lens/lens_constants.h"
#include "lens/preferences.h"
#include "lens_entry_fixture.h"
#include "optimize/optimize.h"
#include "optimize/tolerance_internal.h"

namespace {

class tolerance_listing_test : public lens_entry_test {
 protected:
  void SetUp() override {
    lens_entry_test::SetUp();
    register_optimize_builtins();
  }
};

TEST_F(tolerance_listing_test, NumbersFillTheirFieldExactly) {
  const struct {
    double x;
    int width, decimals;
    bool no_blank, trim;
    const char* text;
  } cases[] = {
      {123.456, 5, 2, true, false, "123.5"},  // one decimal forced at width 5
      {0.05, 6, 4, true, false, "0.0500"},
      {0.05, 6, 4, false, false, " 0.0500"},
      {1.5, 6, 4, true, true, "1.5   "},
      {2, 6, 4, true, true, "2.0   "},
      {0, 6, 4, false, false, "    0.0"},
      {-0.25, 6, 4, true, false, "-0.250"},  // the sign takes a decimal
      {-12.5, 5, 2, true, false, "-12.5"},
      {0.00001, 6, 4, true, false, " 1e-05"},     // too small for four decimals: exponential
      {50000, 6, 4, true, false, " 5e+04"},       // too large for one integer digit
      {123456.7, 8, 4, true, false, "1.23e+05"},  // room for two exponent decimals
  };
  for (const auto& c : cases) {
    set_pref_bool(pref_trim_numeric_output, c.trim);
    const std::string text = tolerance_number_text(c.x, c.width, c.decimals, c.no_blank);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(c.width + (c.no_blank ? 0 : 1))) << c.x;
    EXPECT_EQ(text, c.text) << c.x << " " << c.width << "/" << c.decimals;
  }
  set_pref_bool(pref_trim_numeric_output, false);
}

}  // namespace
