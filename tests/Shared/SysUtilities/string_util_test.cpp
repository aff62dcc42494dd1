#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <stdexcept>

#include "SysUtilities/StringUtil.h"

namespace {

TEST(StringConversion, NonAsciiTextRoundTripsThroughUtf8) {
  const std::pair<std::wstring, std::string> cases[] = {
      {L"", ""},
      {L"plain", "plain"},
      {L"Gl\u00e4ser", "Gl\xc3\xa4ser"},
      {L"\u03bb = 0.5876 \u00b5m", "\xce\xbb = 0.5876 \xc2\xb5m"},
      {L"\u20ac\U0001F52D", "\xe2\x82\xac\xf0\x9f\x94\xad"},
  };
  for (const auto& [wide, narrow] : cases) {
    EXPECT_EQ(ConvertToMultibyte(wide), narrow);
    EXPECT_EQ(ConvertMultibytetoW(narrow), wide);
  }
}

TEST(StringConversion, InvalidTextThrowsTheConversionError) {
  for (const std::string bad : {"\xff", "abc\xc3", "\xc0\xaf", "\xed\xa0\x80"}) {
    try {
      ConvertMultibytetoW(bad);
      ADD_FAILURE() << "accepted invalid UTF-8";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "ConvertMultibytetoW: Conversion failed.");
    }
  }
  EXPECT_THROW(ConvertToMultibyte(std::wstring(1, static_cast<wchar_t>(0xD800))), std::runtime_error);
  EXPECT_THROW(ConvertToMultibyte(std::wstring(1, static_cast<wchar_t>(0x110000))), std::runtime_error);
}

// Names are bytes: every name, UTF-8 or not, comes back byte for byte through its wide form;
// a UTF-8 name reads as the text conversion reads it, a byte that starts no character as one
// wide character of its own.
TEST(StringConversion, NamesRoundTripByteForByte) {
  const std::string names[] = {"",        "plain.len", "Gl\xc3\xa4ser.len", "lat\xe9.len",  "\xff",
                               "abc\xc3", "\xc0\xaf",  "\xed\xa0\x80",      "\xed\xb3\xa9", "/tmp/d\xe9j\xe0/x\x80y"};
  for (const std::string& name : names) EXPECT_EQ(ConvertToMultibyte(ConvertNameToW(name)), name) << name;
  for (const std::string& name : {"plain.len", "Gl\xc3\xa4ser.len"})
    EXPECT_EQ(ConvertNameToW(name), ConvertMultibytetoW(name)) << name;
  EXPECT_EQ(ConvertNameToW("lat\xe9.len"), std::wstring(L"lat") + static_cast<wchar_t>(0xDCE9) + L".len");
  EXPECT_EQ(ConvertNameToW("\xed\xa0\x80").size(), 3u);
}

TEST(StringUtil, CopyToCharBufferAlwaysEndsWithZero) {
  const std::pair<std::string, std::vector<char>> cases[] = {
      {"abc", {'a', 'b', 'c', 0}},
      {"abcd", {'a', 'b', 'c', 0}},
      {"", {0, 0, 0, 0}},
      {"a", {'a', 0, 0, 0}},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(CopyToCharBuffer(text, 4), bytes) << text;
}

TEST(StringUtil, CaseOperationsChangeOnlyAsciiLetters) {
  EXPECT_EQ(ToUpperCopy("n-bk7 \xc3\xa4"), "N-BK7 \xc3\xa4");
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"N-BK7", "n-bk7", true},        {"", "", true}, {"abc", "abcd", false}, {"abc", "abd", false},
      {"\xc3\xa4", "\xc3\x84", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsNoCase(std::string(c.a), std::string(c.b)), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(EqualsNoCase(ConvertMultibytetoW(c.a), ConvertMultibytetoW(c.b)), c.equal) << c.a << " " << c.b;
  }
}

// A locale whose numbers use a decimal comma and group thousands with points.
struct CommaNumbers : std::numpunct<wchar_t> {
  wchar_t do_decimal_point() const override { return L','; }
  wchar_t do_thousands_sep() const override { return L'.'; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(StringUtil, IntToWStringIgnoresTheProcessLocale) {
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
  const std::pair<int, std::wstring> cases[] = {
      {-12, L"-12"},
      {0, L"0"},
      {1234567, L"1234567"},
      {INT_MIN, L"-2147483648"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(IntToWString(value), text);
  std::locale::global(saved);
}

TEST(StringUtil, ReplaceAllSearchesAgainAfterEachReplacement) {
  struct Case {
    const wchar_t* text;
    const wchar_t* what;
    const wchar_t* with;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"a.b.c", L".", L"", L"abc"},      {L"aab", L"ab", L"b", L"b"},  // each replacement makes the next occurrence
      {L"x%sy", L"%s", L"%s%s", L"x%sy"},                               // with contains what: unchanged
      {L"abc", L"", L"z", L"abc"},                                      // empty what: unchanged
      {L"abc", L"q", L"z", L"abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.what, c.with), c.expected) << c.text;
}

TEST(StringUtil, UnescapeTextTurnsEscapesIntoLineBreaksAndTabs) {
  EXPECT_EQ(UnescapeText(L"New release\\n\\tDownload now?\\x"), L"New release\n\tDownload now?\\x");
}

TEST(StringUtil, FromWStringReadsTheLeadingNumber) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int value;
  } cases[] = {
      {L"42", true, 42}, {L"  -7.5", true, -7},     {L"3 apples", true, 3}, {L"", false, 0},
      {L"x1", false, 0}, {L"2147483648", false, 0}, {L"+12", true, 12},     {L".5", false, 0},
  };
  for (const Case& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(FromWString<int>(c.text, &ok), c.value) << ConvertToMultibyte(c.text);
    EXPECT_EQ(ok, c.ok);
  }
  EXPECT_EQ(FromWString<int>(L"17"), 17);
}

}  // namespace
