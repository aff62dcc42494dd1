#include "QevGlobals/QevText.h"

namespace {

bool IsUnicodeScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void EncodeOne(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Converts up to the first invalid sequence; returns whether the whole text converted.
bool Decode(std::string_view text, std::wstring& out) {
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    char32_t c;
    const size_t used = QevUtf8Decode(text, pos, c);
    if (used == 0) return false;
    out += static_cast<wchar_t>(c);
    pos += used;
  }
  return true;
}

// A byte of a system name that starts no UTF-8 character, kept in the wide form as the low
// surrogate half U+DC80..U+DCFF, which no Unicode text holds alone.
constexpr char32_t kKeptByteBase = 0xDC00;
bool IsKeptByte(char32_t c) { return c >= kKeptByteBase + 0x80 && c <= kKeptByteBase + 0xFF; }

// Kept bytes go back to their place; converts up to the first other value that is no
// Unicode character and returns whether the whole text converted.
bool Encode(std::wstring_view text, std::string& out) {
  out.reserve(text.size());
  for (const wchar_t w : text) {
    const auto c = static_cast<char32_t>(w);
    if (IsKeptByte(c)) {
      out += static_cast<char>(c - kKeptByteBase);
      continue;
    }
    if (!IsUnicodeScalar(c)) return false;
    EncodeOne(c, out);
  }
  return true;
}

}  // namespace

size_t QevUtf8Decode(std::string_view text, size_t pos, char32_t& out) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  size_t length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    out = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || !IsUnicodeScalar(value)) return 0;
  out = value;
  return length;
}

std::optional<std::wstring> QevUtf8ToWide(std::string_view text) {
  std::wstring out;
  if (!Decode(text, out)) return std::nullopt;
  return out;
}

std::optional<std::string> QevWideToUtf8(std::wstring_view text) {
  std::string out;
  if (!Encode(text, out)) return std::nullopt;
  return out;
}

std::wstring QevNameToWide(std::string_view bytes) {
  std::wstring out;
  out.reserve(bytes.size());
  for (size_t pos = 0; pos < bytes.size();) {
    char32_t c;
    const size_t used = QevUtf8Decode(bytes, pos, c);
    if (used == 0) {
      out += static_cast<wchar_t>(kKeptByteBase + static_cast<unsigned char>(bytes[pos]));
      ++pos;
      continue;
    }
    out += static_cast<wchar_t>(c);
    pos += used;
  }
  return out;
}

std::wstring QevUtf8ToWideLenient(std::string_view text) {
  std::wstring out;
  Decode(text, out);
  return out;
}

std::string QevWideToUtf8Lenient(std::wstring_view text) {
  std::string out;
  Encode(text, out);
  return out;
}
