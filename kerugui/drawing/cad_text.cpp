// Numbers as the CAD files write them: plain decimal integers, and reals with 13 significant
// digits in fixed or scientific form, trailing zeros dropped. Built digit by digit so that
// the text never depends on the locale. The writers format every coordinate of a file
// here, so the digits go straight into the caller's memory.

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "drawing/drawing_state.h"

char* cad_int_chars(int n, char* out) { return std::to_chars(out, out + cad_text_room, n).ptr; }

std::string cad_int_text(int n) {
  char text[cad_text_room];
  return {text, cad_int_chars(n, text)};
}

namespace {

// Thirteen digits of w, each the integer part (at most 9) of the value left over times ten.
// Once w is below ten with no bit under 2^-50, ten times what is left over is exact at every
// later step (it needs at most 53 bits), so the digits still to come are those of w itself:
// they are worked out at once from w 2^50 in integers, instead of one rounded step each.
constexpr int significant_digits = 13;

int lowest_set_bit(double w) {
  const auto bits = std::bit_cast<std::uint64_t>(w);
  const auto biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return -1074 + std::countr_zero(fraction);
  return biased - 1075 + std::countr_zero(fraction | std::uint64_t{1} << 52);
}

void put_four_digits(char* out, std::uint32_t v) {
  static constexpr auto pairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
      t[2 * i] = static_cast<char>('0' + i / 10);
      t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
  }();
  std::copy_n(&pairs[2 * (v / 100)], 2, out);
  std::copy_n(&pairs[2 * (v % 100)], 2, out + 2);
}

void put_digits(char* out, double w) {
  int k = 0;
  for (; k < significant_digits; ++k) {
    if (w < 10 && (w == 0 || lowest_set_bit(w) >= -50)) break;
    const int digit = std::clamp(static_cast<int>(w), 0, 9);
    out[k] = static_cast<char>('0' + digit);
    w = (w - digit) * 10;
  }
  if (k == significant_digits) return;
  static constexpr std::uint64_t powers_of_ten[significant_digits] = {
      1,        10,        100,        1000,        10000,        100000,       1000000,
      10000000, 100000000, 1000000000, 10000000000, 100000000000, 1000000000000};
  const auto scaled = static_cast<std::uint64_t>(w * 0x1p50);
  const auto rest = static_cast<std::uint64_t>(
      static_cast<unsigned __int128>(scaled) * powers_of_ten[significant_digits - 1 - k] >> 50);
  // rest has at most 13 - k digits: all thirteen in four short independent pieces, the
  // leading zeros falling on the k digits already written.
  char all[significant_digits];
  const auto high = static_cast<std::uint32_t>(rest / 100000000), low = static_cast<std::uint32_t>(rest % 100000000);
  all[0] = static_cast<char>('0' + high / 10000);
  put_four_digits(all + 1, high % 10000);
  put_four_digits(all + 5, low / 10000);
  put_four_digits(all + 9, low % 10000);
  std::copy(all + k, all + significant_digits, out + k);
}

// The thirteen digits of w with the point after the first `whole` of them.
char* put_number(char* out, double w, int whole) {
  char digits[significant_digits];
  put_digits(digits, w);
  out = std::copy(digits, digits + whole, out);
  *out++ = '.';
  return std::copy(digits + whole, digits + significant_digits, out);
}

// Every fraction written has its point; the zeros after its last digit go.
char* trim_zeros(char* begin, char* end) {
  while (end != begin && end[-1] == '0') --end;
  if (end != begin && end[-1] == '.') --end;
  return end;
}

}  // namespace

char* cad_number_chars(double v, char* const begin) {
  if (std::isnan(v)) v = 0;
  double a = std::fabs(v);
  if (a < 1e-40) a = 0;
  if (a > 1e40) a = 1e40;
  char* out = begin;
  *out++ = v < 0 && a > 0 ? '-' : ' ';
  int e = 0;
  double m = a;
  if (a > 0) {
    static constexpr double factors[] = {1e32, 1e16, 1e8, 1e4, 100, 10};
    static constexpr int powers[] = {32, 16, 8, 4, 2, 1};
    if (m >= 1) {
      for (int k = 0; k < 6; ++k)
        if (m >= factors[k]) {
          m /= factors[k];
          e += powers[k];
        }
    } else {
      for (int k = 0; k < 6; ++k)
        if (m * factors[k] < 10) {
          m *= factors[k];
          e -= powers[k];
        }
    }
  }
  if (e >= -3 && e <= 4) {
    if (e >= 0) {
      double w = m + 5e-13;
      if (static_cast<int>(w) > 9 && e < 4) {
        ++e;
        w /= 10;
      }
      out = put_number(out, w, e + 1);
    } else {
      out = put_number(out, a + 5e-13, 1);
    }
    return trim_zeros(begin + 1, out);
  }
  double w = m + 5e-13;
  if (static_cast<int>(w) > 9) {
    w /= 10;
    ++e;
  }
  out = put_number(out, w, 1);
  out = trim_zeros(begin + 1, out);
  const int ae = e < 0 ? -e : e;
  *out++ = 'E';
  *out++ = e >= 0 ? '+' : '-';
  *out++ = static_cast<char>('0' + ae / 10 % 10);
  *out++ = static_cast<char>('0' + ae % 10);
  return out;
}

std::string cad_number_text(double v) {
  char text[cad_text_room];
  return {text, cad_number_chars(v, text)};
}
