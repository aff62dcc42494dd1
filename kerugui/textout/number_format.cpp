// The one formatter of numbers as text: fixed or exponential by magnitude, aligned columns
// for listings, or the shortest faithful text for command lines. Always in the C locale.

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "base/base.h"
#include "textout/textout.h"
#include "textout/textout_state.h"

namespace {

char number_text[number_text_size];

struct fixed_range {
  double low;
  double high;
};

fixed_range range_of(int style) {
  if (style == 2) return {0.00001, 99999.999999};
  return {0.0001, pref_bool(pref_five_place_numeric_output) ? 9999.999999 : 999.999999};
}

// The printf format of a call, in its own small buffer.
void choose_format(double x, int style, int kind, char* format, std::size_t size) {
  const double a = std::fabs(x);
  if (style >= 3) {
    const int p = style - 3;
    if (kind == 1) std::snprintf(format, size, "%%.%de", p);
    else if (kind == 2) std::snprintf(format, size, "%%.%df", p);
    else if (p == 0) std::snprintf(format, size, "%%g");
    else std::snprintf(format, size, "%%.%dg", p);
    return;
  }
  if (kind == 3) {
    std::snprintf(format, size, "%%.16e");
    return;
  }
  if (kind == 4) {
    std::snprintf(format, size, x == 0 ? "%%12.6f" : "%%.17g");
    return;
  }
  const fixed_range r = range_of(style);
  const bool exponential = a > r.high || (kind == 0 && a > 0 && a < r.low) || kind == 1;
  if (exponential) {
    std::snprintf(format, size, style == 0 ? "%%11.4e" : "%%17.10e");
  } else if (style == 0) {
    std::snprintf(format, size, pref_bool(pref_five_place_numeric_output) ? "%%11.5f" : "%%11.6f");
  } else {
    std::snprintf(format, size, a > 10000 ? "%%20.11f" : a > 1000 ? "%%20.12f" : "%%20.13f");
  }
}

// Style 2: no zeros before the exponent beyond one digit after the point, no trailing zeros,
// no leading blanks.
const char* trim_full_precision() {
  char* e = std::strchr(number_text, 'e');
  if (e) {
    char* z = e;
    while (z - 1 > number_text && z[-1] == '0' && z[-2] != '.') --z;
    std::memmove(z, e, std::strlen(e) + 1);
  } else if (std::strchr(number_text, '.')) {
    std::size_t n = std::strlen(number_text);
    while (n > 0 && number_text[n - 1] == '0') number_text[--n] = '\0';
    if (n > 0 && number_text[n - 1] == '.' && n + 1 < number_text_size) {
      number_text[n] = '0';
      number_text[n + 1] = '\0';
    }
  }
  const char* p = number_text;
  while (*p == ' ') ++p;
  return p;
}

// Trim_numeric_output: trailing zeros of a fixed text become blanks, one kept after the point.
void blank_trailing_zeros() {
  if (std::strchr(number_text, 'e') || !std::strchr(number_text, '.')) return;
  std::size_t n = std::strlen(number_text);
  while (n > 1 && number_text[n - 1] == '0' && number_text[n - 2] != '.') number_text[--n] = ' ';
}

constexpr uint64_t power_of_ten(int p) { return p == 0 ? 1 : 10 * power_of_ten(p - 1); }

// Drops trailing zeros of the digits after the point in [point + 1, end), keeping one.
char* drop_trailing_zeros(char* point, char* end) {
  while (end - 1 > point + 1 && end[-1] == '0') --end;
  return end;
}

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// |x| times scale rounded to a whole number as printf rounds, for a finite x with
// 1e-5 <= |x| < 2^17: the exact binary value times scale, the remainder compared with one
// half, ties to even. The sign goes to out.
uint64_t scaled_rounded(double x, uint64_t scale, char*& out) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  if (bits >> 63) *out++ = '-';
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int shift = 1075 - static_cast<int>((bits >> 52) & 0x7FF);  // x = mantissa / 2^shift
  const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * scale;
  uint64_t q = static_cast<uint64_t>(scaled >> shift);
  const unsigned __int128 rest = scaled - (static_cast<unsigned __int128>(q) << shift);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  if (rest > half || (rest == half && (q & 1))) ++q;
  return q;
}

// "%.Pf" of a finite x with 1e-5 <= |x| < 2^17 and P from 11 to 13. P is a constant so that
// the divisions by its powers of ten become multiplications.
template <int P>
char* write_fixed(double x, char* out) {
  static_assert(P >= 11 && P <= 13);
  constexpr uint64_t scale = power_of_ten(P);
  const uint64_t q = scaled_rounded(x, scale, out);
  out = std::to_chars(out, out + 8, static_cast<uint32_t>(q / scale)).ptr;
  char* point = out;
  *out++ = '.';
  // The digits after the point: the last eight as two groups of four, apart from the
  // leading ones, so that the divisions do not wait on each other.
  const uint64_t digits = q % scale;
  const auto four = [](char* at, uint32_t n) {
    std::memcpy(at, digit_pairs + 2 * (n / 100), 2);
    std::memcpy(at + 2, digit_pairs + 2 * (n % 100), 2);
  };
  const uint32_t head = static_cast<uint32_t>(digits / 100000000);
  const uint32_t tail = static_cast<uint32_t>(digits % 100000000);
  if constexpr (P == 13) {
    out[0] = static_cast<char>('0' + head / 10000);
    four(out + 1, head % 10000);
  } else if constexpr (P == 12) {
    four(out, head);
  } else {
    out[0] = static_cast<char>('0' + head / 100);
    std::memcpy(out + 1, digit_pairs + 2 * (head % 100), 2);
  }
  four(out + P - 8, tail / 10000);
  four(out + P - 4, tail % 10000);
  // Trailing zeros of the last eight digits at once: the highest byte of the word is the
  // last digit.
  static_assert(std::endian::native == std::endian::little);
  uint64_t word;
  std::memcpy(&word, out + P - 8, sizeof word);
  const uint64_t nonzero = word ^ 0x3030303030303030u;
  if (nonzero != 0) return out + P - __builtin_clzll(nonzero) / 8;
  return drop_trailing_zeros(point, out + P - 8);
}

// "%11.Pf" of a finite x with 1e-4 <= |x| < 10^4 and P of 5 or 6, the listings' fixed form,
// without printf's parsing of its format.
template <int P>
void write_listing_fixed(double x, char* text) {
  static_assert(P == 5 || P == 6);
  constexpr uint64_t scale = power_of_ten(P);
  char digits[24];
  char* out = digits;
  const uint64_t q = scaled_rounded(x, scale, out);
  out = std::to_chars(out, out + 8, static_cast<uint32_t>(q / scale)).ptr;
  *out++ = '.';
  auto fraction = static_cast<uint32_t>(q % scale);
  for (int k = P - 1; k >= 0; --k, fraction /= 10) out[k] = static_cast<char>('0' + fraction % 10);
  out += P;
  const std::size_t n = static_cast<std::size_t>(out - digits);
  const std::size_t blanks = n < 11 ? 11 - n : 0;
  std::memset(text, ' ', blanks);
  std::memcpy(text + blanks, digits, n);
  text[blanks + n] = '\0';
}

}  // namespace

char* write_full_precision(double x, char* out) {
  x = shown_number(x);
  const double a = std::fabs(x);
  if (!std::isfinite(x)) {
    if (std::signbit(x)) *out++ = '-';
    std::memcpy(out, std::isnan(x) ? "nan" : "inf", 3);
    return out + 3;
  }
  const fixed_range r = range_of(2);
  if (a > r.high || (a > 0 && a < r.low)) {
    // "%.10e" without the zeros before the exponent beyond one digit after the point.
    char* end = std::to_chars(out, out + full_precision_size, x, std::chars_format::scientific, 10).ptr;
    char* e = static_cast<char*>(std::memchr(out, 'e', static_cast<std::size_t>(end - out)));
    char* kept = drop_trailing_zeros(static_cast<char*>(std::memchr(out, '.', static_cast<std::size_t>(e - out))), e);
    std::memmove(kept, e, static_cast<std::size_t>(end - e));
    return kept + (end - e);
  }
  if (a == 0) {
    const char* zero = std::signbit(x) ? "-0.0" : "0.0";
    const std::size_t n = std::strlen(zero);
    std::memcpy(out, zero, n);
    return out + n;
  }
  if (a > 10000) return write_fixed<11>(x, out);
  return a > 1000 ? write_fixed<12>(x, out) : write_fixed<13>(x, out);
}

std::string round_trip_number(double x) {
  char text[full_precision_size];
  char* end = std::to_chars(text, text + sizeof text, x).ptr;
  std::string out(text, end);
  // Past the integers a double holds exactly, the digits of a whole number are noise (a huge
  // aperture would be twenty of them): the exponent form is the readable one.
  if (std::isfinite(x) && out.find_first_of(".e") == std::string::npos && std::fabs(x) >= 1e16) {
    end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific).ptr;
    out.assign(text, end);
  }
  if (std::isfinite(x) && out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

const char* format_number(double x, int style, int kind) {
  x = shown_number(x);
  if (style == 2 && kind == 0) {
    *write_full_precision(x, number_text) = '\0';
    return number_text;
  }
  const fixed_range listing = range_of(0);
  if (style == 0 && kind == 0 && std::fabs(x) >= listing.low && std::fabs(x) <= listing.high) {
    // The commonest form, written by the listing and sheet rows by the thousand.
    if (pref_bool(pref_five_place_numeric_output)) write_listing_fixed<5>(x, number_text);
    else write_listing_fixed<6>(x, number_text);
  } else {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    char format[16];
    choose_format(x, style, kind, format, sizeof format);
    const locale_t previous = uselocale(c_locale);
    std::snprintf(number_text, sizeof number_text, format, x);
    uselocale(previous);
  }
  if (style < 3 && kind == 4 && !std::strchr(number_text, '.') && !std::strchr(number_text, 'e')) {
    const std::size_t n = std::strlen(number_text);
    if (n + 2 < sizeof number_text) std::memcpy(number_text + n, ".0", 3);
  }
  if (style == 2) return trim_full_precision();
  if (pref_bool(pref_trim_numeric_output)) blank_trailing_zeros();
  return number_text;
}
