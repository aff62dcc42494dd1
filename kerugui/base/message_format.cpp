// A numbered message's text formatted with its typed arguments, as printf would, in the C
// locale: a conversion whose argument is missing or of another kind stays as written.
#include "base/message_format.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "base/shown_number.h"
#include "base/text_bytes.h"

namespace {

// The kind of argument a printf conversion reads, or none for one this formatter leaves alone.
enum class wanted { none, integer, real, text };

wanted kind_of(char conversion) {
  if (std::strchr("diuxXoc", conversion)) return wanted::integer;
  if (std::strchr("eEfFgGaA", conversion)) return wanted::real;
  if (conversion == 's') return wanted::text;
  return wanted::none;
}

bool fits(wanted w, const message_arg& a) {
  return (w == wanted::integer && a.kind == message_arg::integer) ||
         (w == wanted::real && a.kind == message_arg::real) || (w == wanted::text && a.kind == message_arg::text);
}

std::string formatted_piece(const std::string& spec, char conversion, const message_arg& a) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  char piece[512];
  if (a.kind == message_arg::text) {
    // A precision counts bytes: a character it would halve goes whole. No length of text is
    // cut otherwise.
    std::string text = a.s ? a.s : "";
    if (spec == "%") return text;
    if (const auto dot = spec.find('.'); dot != std::string::npos)
      text.resize(whole_characters(text, std::min(text.size(), static_cast<std::size_t>(std::atoi(spec.c_str() + dot + 1)))));
    // The width has at most three digits.
    std::string out(text.size() + 1000, '\0');
    out.resize(static_cast<std::size_t>(std::snprintf(out.data(), out.size(), (spec + 's').c_str(), text.c_str())));
    return out;
  }
  const locale_t previous = uselocale(c_locale);
  if (a.kind == message_arg::real) {
    std::snprintf(piece, sizeof piece, (spec + conversion).c_str(), shown_number(a.d));
  } else if (conversion == 'c') {
    std::snprintf(piece, sizeof piece, (spec + 'c').c_str(), static_cast<int>(a.i));
  } else if (conversion == 'd' || conversion == 'i') {
    std::snprintf(piece, sizeof piece, (spec + "lld").c_str(), a.i);
  } else {
    std::snprintf(piece, sizeof piece, (spec + "ll" + conversion).c_str(), static_cast<unsigned long long>(a.i));
  }
  uselocale(previous);
  return piece;
}

}  // namespace

std::string format_message(std::string_view text, std::span<const message_arg> args) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '%') {
      out += text[k];
      continue;
    }
    if (k + 1 < text.size() && text[k + 1] == '%') {
      out += '%';
      ++k;
      continue;
    }
    std::size_t e = k + 1;
    std::string spec = "%";
    while (e < text.size() && std::strchr("-+ #0", text[e]) && text[e] != '\0') spec += text[e++];
    for (int part = 0; part < 2; ++part) {
      int digits = 0;
      while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e])) && digits < 3) {
        spec += text[e++];
        ++digits;
      }
      if (part == 0 && e < text.size() && text[e] == '.') spec += text[e++];
      else break;
    }
    while (e < text.size() && std::strchr("hlLqjzt", text[e]) && text[e] != '\0') ++e;
    const wanted w = e < text.size() ? kind_of(text[e]) : wanted::none;
    const bool usable = w != wanted::none && next < args.size() && fits(w, args[next]);
    if (w != wanted::none) ++next;
    if (!usable) {
      const std::size_t end = e < text.size() ? e + 1 : text.size();
      out.append(text.substr(k, end - k));
      k = end - 1;
      continue;
    }
    out += formatted_piece(spec, text[e], args[next - 1]);
    k = e;
  }
  return out;
}

std::string format_message(std::string_view text, message_args args) {
  return format_message(text, std::span<const message_arg>(args.begin(), args.size()));
}
