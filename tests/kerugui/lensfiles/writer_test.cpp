// Rows of the lens block as the writer lays them out, checked against the layouts the
// rows are read back by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "lens/lens_globals.h"
#include "../recording_sink.h"
#include "lens_files_fixture.h"

namespace {

using writer = lens_files_test;

// Seven surfaces: the stop on 2 with a glass, radius, thickness and given aperture; 4
// takes its curvature from 2, 6 its glass from 2.
const std::vector<std::string> pickup_lens = {"LEN NEW \"golden\"",
                                              "NXT",
                                              "RD 100",
                                              "TH 2",
                                              "NXT",
                                              "GLA N-BK7",
                                              "RD 50",
                                              "TH 5",
                                              "AP 10",
                                              "AST",
                                              "NXT",
                                              "RD -50",
                                              "TH 1",
                                              "NXT",
                                              "PK CV -2 0.0",
                                              "TH 1",
                                              "NXT",
                                              "TH 1",
                                              "NXT",
                                              "PK GLA -4",
                                              "TH 1",
                                              "NXT",
                                              "END"};

std::vector<std::string> rows_of_surface(const std::vector<std::string>& rows, int s) {
  const std::string first = s == 0 ? "// SRF 0" : "NXT  // SRF " + std::to_string(s);
  auto begin = std::find(rows.begin(), rows.end(), first);
  auto end = begin == rows.end() ? begin : std::find_if(begin + 1, rows.end(), [](const std::string& r) {
    return r.rfind("NXT", 0) == 0 || r.rfind("WV", 0) == 0;
  });
  return {begin, end};
}

TEST_F(writer, SurfaceRowsComeInTheirOrder) {
  type(pickup_lens);
  const auto all = rows();
  EXPECT_EQ(rows_of_surface(all, 2),
            (std::vector<std::string>{"NXT  // SRF 2", "GLA \"N-BK7\"", "RD   50.0", "TH   5.0", "AP  10.0", "AST "}));
  EXPECT_EQ(rows_of_surface(all, 4),
            (std::vector<std::string>{"NXT  // SRF 4", "AIR ", "PK CV   -2 0.0 ", "TH   1.0"}));
  EXPECT_EQ(rows_of_surface(all, 6), (std::vector<std::string>{"NXT  // SRF 6", "PK  GLA  -4", "TH   1.0"}));
}

TEST_F(writer, LensBlockStartsWithTitleAndEndsWithConditions) {
  type(pickup_lens);
  const auto all = rows();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().rfind("LEN NEW \"golden\" ", 0), 0u);
  EXPECT_EQ(all.front().substr(all.front().size() - 2), " 7");
  // A new lens's conditions write only its wavelengths and weights before END.
  const std::vector<std::string> tail(all.end() - 3, all.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"WV 0.58756 0.48613 0.65627", "WW 1.0 1.0 1.0", "END  7"}));
}

TEST_F(writer, NumbersStayInTheCFormUnderACommaLocale) {
  type(pickup_lens);
  const std::string before = lens_text();
  if (!use_comma_locale()) GTEST_SKIP() << "no locale with a decimal comma";
  const std::string after = lens_text();
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(after, before);
  EXPECT_NE(before.find("RD   50.0"), std::string::npos);
}

TEST_F(writer, PerfectLensTemplateImagesAtTheAskedMagnification) {
  ASSERT_EQ(run("new_from_template \"ideal\" 2 0 100 -1 0.1"), 0) << recorded_output;
  EXPECT_EQ(image_surface, 3);
  // Object distance f (1 - 1/m) = 200; the object height 1e-6 of it below the axis.
  EXPECT_DOUBLE_EQ(surface(0).TH, 200.0);
  EXPECT_NEAR(object_height, -0.0002, 1e-12);
  // Entrance beam |f (m - 1) c / sqrt(1 - m^2 c^2)| = 20 / sqrt(0.99).
  EXPECT_NEAR(ebr_setting, 20.0 / std::sqrt(0.99), 1e-12);
  EXPECT_NEAR(ebr_setting, 20.1008, 1e-4);
  // The image at f (1 - m) = 200 behind the element, where the marginal ray meets the axis.
  EXPECT_NEAR(surface(2).TH, 200.0, 1e-9);
  ASSERT_NE(surface(2).perfect_lens_record, nullptr);
  EXPECT_EQ(surface(2).perfect_lens_record->PFL, 100.0);
  EXPECT_STREQ(surface(2).note, "PERFECT");
  const auto all = rows();
  EXPECT_NE(std::find(all.begin(), all.end(), "PFL    100.0"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "NOT \"PERFECT\""), all.end());
}

}  // namespace

namespace {

TEST_F(writer, FocalLengthOnTheTitleRowIsTheThickLensValue) {
  type({"LEN NEW \"singlet\"", "NXT", "GLA N-BK7", "RD 51.5", "TH 4", "NXT", "RD -51.5", "TH 48", "NXT", "END"});
  // 1/f = (n - 1)(c1 - c2) + (n - 1)^2 t c1 c2 / n with n = 1.5168 (N-BK7 at 0.58756).
  const double n = 1.5168, c1 = 1 / 51.5, c2 = -1 / 51.5;
  const double f = 1 / ((n - 1) * (c1 - c2) + (n - 1) * (n - 1) * 4 * c1 * c2 / n);
  const std::string first = rows().front();
  const double written = std::stod(first.substr(first.find("\" ") + 2));
  EXPECT_NEAR(written, f, 0.01) << first;
}

}  // namespace
