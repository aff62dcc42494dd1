// The minimal standard generator x <- 16807 x mod (2^31 - 1), stepped by Schrage's
// factorisation m = a q + r (q = 127773, r = 2836) so that no product exceeds 32 bits,
// behind a Bays-Durham shuffle of 32 entries that removes its low-order serial
// correlations.
#include "numerics/numerics.h"
#include "numerics_state.h"

#include "SysUtilities/FileUtility.h"
#include "SysUtilities/KnownFolders.h"
#include "SysUtilities/PathUtil.h"

#include <cmath>
#include <ctime>

namespace {

constexpr std::int32_t modulus = 2147483647;
constexpr std::int32_t multiplier = 16807;
constexpr std::int32_t schrage_q = 127773;
constexpr std::int32_t schrage_r = 2836;
constexpr int table_size = 32;
constexpr std::int32_t table_divisor = 1 + (modulus - 1) / table_size;
constexpr int warm_up = 8;
// The repeatable seed, bit pattern DF9F3CC7.
constexpr std::int32_t frozen_seed = -543212345;

std::int32_t rng_state = 0;
std::int32_t rng_table[table_size];
std::int32_t rng_last = 0;
double gauss_cached = 0.0;
bool gauss_valid = false;

// The seed of a fresh start: fixed while the marker file exists, so runs can be repeated,
// otherwise from the clock (never 0, which the generator would keep forever).
std::int32_t fresh_seed() {
  if (FileExists(rand_seed_marker_path())) return frozen_seed;
  const auto t = static_cast<std::int32_t>(std::time(nullptr));
  const std::int32_t seed = -(t % 1000000000);
  return seed != 0 ? seed : -1;
}

void schrage_step() {
  const std::int32_t k = rng_state / schrage_q;
  rng_state = multiplier * (rng_state - k * schrage_q) - schrage_r * k;
  if (rng_state < 0) rng_state += modulus;
}

}  // namespace

// In the product's per-user folder, so one user's marker does not freeze another's runs.
// The folders are not created: without them there is no marker.
std::wstring rand_seed_marker_path() {
  const std::wstring product = CombinePath(GetMakerFolder(KnownFolderId::RoamingAppData), L"Keru");
  return CombinePath(product, L"#Freeze_KERU_RNG_Seed#.txt");
}

// A seed of the modulus itself is the generator's fixed point 0: it is taken as the
// largest seed of the range instead, so every positive seed starts a repeatable sequence.
std::int32_t rand_next(std::int32_t seed) {
  if (seed < 0) rng_state = fresh_seed();
  else if (seed > 0) rng_state = -(seed % modulus != 0 ? seed : modulus - 1);
  if (rng_state <= 0 || rng_last == 0) {
    if (rng_state < 0) rng_state = -rng_state;
    else if (rng_state == 0) rng_state = fresh_seed();
    for (int j = table_size + warm_up - 1; j >= 0; --j) {
      schrage_step();
      if (j < table_size) rng_table[j] = rng_state;
    }
    rng_last = rng_table[0];
  }
  schrage_step();
  const int j = rng_last / table_divisor;
  rng_last = rng_table[j];
  rng_table[j] = rng_state;
  return rng_last;
}

double rand_uniform(std::int32_t seed) { return rand_next(seed) / 2147483647.0; }

// Polar method: a point uniform in the unit disc gives two independent normal deviates.
double rand_gauss(std::int32_t seed) {
  if (gauss_valid && seed == 0) {
    gauss_valid = false;
    return gauss_cached;
  }
  double p, q, r;
  do {
    p = 2.0 * rand_next(seed) / 2147483647.0 - 1.0;
    seed = 0;
    q = 2.0 * rand_next(0) / 2147483647.0 - 1.0;
    r = p * p + q * q;
  } while (r >= 1.0 || r == 0.0);
  const double f = std::sqrt(-2.0 * std::log(r) / r);
  gauss_cached = p * f;
  gauss_valid = true;
  return q * f;
}

namespace numerics_state {

void reset_random() {
  rng_state = 0;
  rng_last = 0;
  gauss_valid = false;
  gauss_cached = 0.0;
}

}  // namespace numerics_state
