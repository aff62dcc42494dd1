#include "numerics/numerics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The minimal standard sequence computed directly in 64 bits, with the shuffle on top; its
// raw part is anchored to the published check value (the 10000th value from seed 1).
class ReferenceGenerator {
 public:
  explicit ReferenceGenerator(std::int64_t seed) : state_(seed) {
    for (int j = 39; j >= 0; --j) {
      step();
      if (j < 32) table_[j] = state_;
    }
    last_ = table_[0];
  }
  std::int64_t next() {
    step();
    const int j = static_cast<int>(last_ / 67108864);
    last_ = table_[j];
    table_[j] = state_;
    return last_;
  }
  static std::int64_t raw(std::int64_t x) { return 16807 * x % 2147483647; }

 private:
  void step() { state_ = raw(state_); }
  std::int64_t state_;
  std::int64_t table_[32] = {};
  std::int64_t last_ = 0;
};

class Random : public ::testing::Test {
 protected:
  void SetUp() override {
    numerics_reset();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    saved_ = old ? old : "";
    had_ = old != nullptr;
    config_ = std::filesystem::temp_directory_path() / ("numerics_rng_" + std::to_string(::getpid()));
    std::filesystem::create_directories(config_);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(config_);
    if (had_) setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    numerics_reset();
  }
  std::filesystem::path config_;

 private:
  std::string saved_;
  bool had_ = false;
};

TEST(MinimalStandard, PublishedCheckValue) {
  // The first values from seed 1, and the 10000th.
  std::int64_t x = 1;
  for (const std::int64_t expected : {16807, 282475249, 1622650073}) {
    x = ReferenceGenerator::raw(x);
    EXPECT_EQ(x, expected);
  }
  x = 1;
  for (int i = 0; i < 10000; ++i) x = ReferenceGenerator::raw(x);
  EXPECT_EQ(x, 1043618065);
}

TEST_F(Random, KnownSeedGivesTheShuffledMinimalStandardSequence) {
  for (const std::int32_t seed : {1, 42, 2147483646}) {
    ReferenceGenerator reference(seed);
    EXPECT_EQ(rand_next(seed), reference.next()) << seed;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(rand_next(0), reference.next()) << "seed " << seed << " draw " << i;
  }
  EXPECT_EQ(rand_uniform(5), rand_uniform(5));
  const double u = rand_uniform(0);
  EXPECT_GT(u, 0.0);
  EXPECT_LT(u, 1.0);
}

TEST_F(Random, TheLargestSeedStartsARepeatableSequenceInRange) {
  // 2147483647 is the modulus: unmapped it is the generator's fixed point 0.
  std::vector<std::int32_t> first;
  for (int run = 0; run < 2; ++run) {
    std::vector<std::int32_t> drawn{rand_next(2147483647)};
    for (int i = 0; i < 200; ++i) drawn.push_back(rand_next(0));
    for (const std::int32_t v : drawn) {
      ASSERT_GE(v, 1);
      ASSERT_LE(v, 2147483646);
    }
    if (run == 0) first = drawn;
    else EXPECT_EQ(drawn, first);
  }
}

TEST_F(Random, MarkerFileInTheUserFolderFreezesTheFreshSeed) {
  const std::filesystem::path marker = rand_seed_marker_path();
  EXPECT_EQ(marker, config_ / "Qevdon Research Corporation/Keru/#Freeze_KERU_RNG_Seed#.txt");
  std::filesystem::create_directories(marker.parent_path());
  std::ofstream(marker) << "\n";
  std::vector<double> first, second;
  first.push_back(rand_uniform(-1));
  for (int i = 0; i < 5; ++i) first.push_back(rand_uniform(0));
  second.push_back(rand_uniform(-1));
  for (int i = 0; i < 5; ++i) second.push_back(rand_uniform(0));
  EXPECT_EQ(first, second);
  // The frozen seed -543212345 starts the table from 543212345.
  ReferenceGenerator reference(543212345);
  EXPECT_EQ(rand_next(-1), reference.next());
}

TEST_F(Random, GaussianPairsAreCachedAndHaveUnitVariance) {
  const double first = rand_gauss(9);
  const double second = rand_gauss(0);
  // The same seed again: the first deviate repeats, the cached one was discarded.
  EXPECT_EQ(rand_gauss(9), first);
  EXPECT_EQ(rand_gauss(0), second);
  double sum = 0, squares = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double g = rand_gauss(0);
    sum += g;
    squares += g * g;
  }
  // Standard errors: 1/sqrt(n) for the mean, sqrt(2/n) for the variance.
  EXPECT_NEAR(sum / n, 0.0, 5.0 / std::sqrt(n));
  EXPECT_NEAR(squares / n, 1.0, 5.0 * std::sqrt(2.0 / n));
}

const std::int16_t weights[] = {30, 10, 20, 10, 40, 20};
int by_weight(std::int16_t a, std::int16_t b) { return weights[a] - weights[b]; }

TEST(HeapSort, OrdersByTheCallersComparison) {
  for (std::vector<std::int16_t> items :
       {std::vector<std::int16_t>{0, 1, 2, 3, 4, 5}, std::vector<std::int16_t>{5, 4, 3, 2, 1, 0},
        std::vector<std::int16_t>{3}, std::vector<std::int16_t>{}}) {
    const auto original = items;
    heap_sort_indices(by_weight, items.data(), static_cast<int>(items.size()));
    EXPECT_TRUE(std::is_permutation(items.begin(), items.end(), original.begin(), original.end()));
    for (std::size_t i = 1; i < items.size(); ++i) EXPECT_LE(weights[items[i - 1]], weights[items[i]]);
  }
}

TEST(RadixSort, IsStableAndOrdersKeysAsUnsigned) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> keys;
    std::vector<std::int32_t> payload;
    std::vector<std::int32_t> expected;
  };
  const Case cases[] = {
      {"ties keep their order", {3, 1, 3, 2}, {'a', 'b', 'c', 'd'}, {'b', 'd', 'a', 'c'}},
      {"-1 after non-negative keys", {-1, 0, 2147483647, 5}, {1, 2, 3, 4}, {2, 4, 3, 1}},
      {"negative keys by their bit patterns", {-2, -1, INT32_MIN, 16}, {1, 2, 3, 4}, {4, 3, 1, 2}},
      {"single pair", {9}, {7}, {7}},
  };
  for (const auto& c : cases) {
    std::vector<std::int32_t> payload = c.payload;
    const std::vector<std::int32_t> keys = c.keys;
    EXPECT_EQ(radix_sort_pairs(keys.data(), payload.data(), static_cast<int>(keys.size())), 0) << c.name;
    EXPECT_EQ(payload, c.expected) << c.name;
    EXPECT_EQ(keys, c.keys) << c.name;
  }
  EXPECT_EQ(radix_sort_pairs(nullptr, nullptr, 0), 0);
}

TEST(RoundSignificant, Cases) {
  struct Case {
    double value;
    int digits;
    double expected;
  };
  const Case cases[] = {
      {123.456789, 4, 123.5},
      {123.456789, 0, 100.0},
      {123.456789, 1, 100.0},
      {-0.000123456, 2, -0.00012},
      {9.96, 2, 10.0},
      {0.1 + 0.2, 10, 0.3},
      {1.0 / 3.0, 30, 0.333333333333333314829616256247},  // 24 digits keep the double
      {0.0, 3, 0.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(round_significant(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
}

TEST(CaseConversion, MapsAsciiLettersInPlace) {
  char text[] = "Glass N-BK7 \xc3\xa9 ok";
  EXPECT_EQ(upper_case_in_place(text), text);
  EXPECT_STREQ(text, "GLASS N-BK7 \xc3\xa9 OK");
  EXPECT_STREQ(lower_case_in_place(text), "glass n-bk7 \xc3\xa9 ok");
  char empty[] = "";
  EXPECT_STREQ(lower_case_in_place(empty), "");
}

}  // namespace
