#include "CpArgValues.h"
#include "compiler_reset.h"
#include "lexer.h"
#include "record_store.h"
#include "source_stack.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct token {
  int code;
  int value;
  std::string text = {};  // compared only when the expectation gives one
  int line = 0;
};

bool operator==(const token& a, const token& b) {
  return a.code == b.code && a.value == b.value && (a.text.empty() || b.text.empty() || a.text == b.text);
}

std::ostream& operator<<(std::ostream& out, const token& t) {
  return out << "{" << t.code << ", " << t.value << ", \"" << t.text << "\" line " << t.line << "}";
}

constexpr int ARITH = CP_ARITHMETIC;

class Lexer : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { ResetMessageCompiler(); }

  static void start() {
    ResetMessageCompiler();
    CPset_string_escapes(1);
    CPset_case_folding(1);
    DBTsetup(0, 1, 500);
  }

  // Every token of the source up to the end of input (value 0 for errors, whose value
  // is not part of the interface).
  std::vector<token> lex(const std::string& source, const std::string& name = "a_string.ccl") {
    const std::string path = folder.write(name, source);
    EXPECT_EQ(CPpush_source(path, 1), 0);
    CPpredefine();
    std::vector<token> tokens;
    for (int guard = 0; guard < 200; ++guard) {
      int value = 0;
      const int code = CPnext_token(&value);
      if (code == CP_END_OF_INPUT) break;
      tokens.push_back(
          {code, code < 0 ? 0 : value, code < 0 && code != -6 && code != -13 ? "" : CPtoken_text(), CPsource_line()});
    }
    return tokens;
  }

  scratch_folder folder;
};

struct lex_case {
  std::string source;
  std::vector<token> expected;
};

}  // namespace

TEST_F(Lexer, TokensOfTheSourceLanguage) {
  const std::vector<lex_case> cases{
      {"Error ERROR errors", {{353, 2, "error"}, {353, 2, "error"}, {901, 6, "errors"}}},
      {"i info w warning s skip", {{353, 0}, {353, 0}, {353, 1}, {353, 1}, {353, 3}, {353, 3}}},
      {"007 0x1F 0XfF", {{902, 7, "007"}, {902, 31}, {902, 255}}},
      {"0x y", {{902, 0, "0"}, {901, 1, "x"}, {901, 1, "y"}}},
      {"2147483647 2147483648 12345678901", {{902, 2147483647}, {902, -1}, {902, -1}}},
      {"00000000000000012", {{902, 12}}},
      {"1.5e3 .5 1e200 1.", {{903, 5}, {903, 2}, {903, -1}, {903, 2}}},
      {"1e+x", {{902, 1, "1"}, {353, 2, "e"}, {ARITH, CP_PLUS}, {901, 1, "x"}}},
      {"( ) * + , - : ;",
       {{124, 124}, {125, 125}, {ARITH, 110}, {ARITH, 113}, {106, 106}, {ARITH, 114}, {108, 108}, {109, 109}}},
      {"'A' '\\n' '\\101' '\\x41' '\\q'", {{902, 65, "'A'"}, {902, 10}, {902, 65}, {902, 65}, {902, 'q'}}},
      {"'AB' ;", {{-6, 0, "'"}, {901, 2, "ab"}, {-6, 0, "'"}, {109, 109}}},
      {". x", {{-6, 0}, {901, 1, "x"}}},
      {"a \x7f b", {{901, 1, "a"}, {-6, 0}, {901, 1, "b"}}},
      {"a \x80\xff b", {{901, 1, "a"}, {901, 1, "b"}}},
      {"\"a\\tb\" \"a\\\"b\" \"a\\\\b\"", {{904, 4, "a\\tb"}, {904, 3, "a\"b"}, {904, 3, "a\\b"}}},
      {"\"first\n     second\"", {{904, 12, "first second"}}},
      {"\"joined\\\nline\"", {{904, 10, "joinedline"}}},
      {"\"x\xe9y\"", {{904, 3, "x\xe9y"}}},
      {"\"\"", {{904, 0, ""}}},
      {"/* c */ 1 // line\n 2 /*/ still */ 3", {{902, 1}, {902, 2}, {902, 3}}},
      {"/**/4/***/5", {{902, 4}, {902, 5}}},
      {"1 /* open", {{902, 1}, {-3, 0}}},
      {"\"open", {{-4, 0}}},
      {std::string("a\0b", 3), {{901, 1, "a"}}},
      {"a \x1a b", {{901, 1, "a"}}},
      {std::string(48, 'q'), {{901, 47, std::string(47, 'q')}}},
      // Strings hold 381 characters, numbers 380; the character that does not fit is
      // read again.
      {"\"" + std::string(381, 's') + "\"", {{904, 381, std::string(381, 's')}}},
      {"\"" + std::string(382, 's') + "\"", {{-5, 0}, {-4, 0}}},
      {std::string(380, '1'), {{902, -1}}},
      {std::string(381, '1'), {{-5, 0}, {902, 1}}},
  };
  for (const lex_case& c : cases) {
    start();
    EXPECT_EQ(lex(c.source), c.expected) << "source: " << c.source;
  }
}

TEST_F(Lexer, PreprocessorDirectives) {
  const std::vector<lex_case> cases{
      {"#define MSG \"hello\"\nMSG", {{904, 5, "hello"}}},
      {"#define MSG \"a\\\\tb\" trailing\nMSG;", {{901, 8, "trailing"}, {904, 4, "a\\tb"}, {109, 109}}},
      {"#define N 5 // five\nN", {{902, 5, "5"}}},
      {"#define N 2 /* two */ + 3\nN", {{ARITH, CP_PLUS}, {902, 3}, {902, 2}}},
      {"#define TWICE N N\n#define N 7\nTWICE", {{902, 7}, {902, 7}}},
      {"#DEFINE Lower 1\nLOWER", {{902, 1}}},
      {"#define A A\nA", {{901, 1, "a"}}},
      {"#define A B\n#define B A\nA;", {{CP_RECURSIVE_MACRO, 0}, {109, 109}}},
      {"#define error 1", {{-8, 0}, {902, 1}}},
      {"#define include 1", {{-8, 0}, {902, 1}}},
      {"#define 5 1", {{-8, 0}, {902, 1}}},
      {"#define\n1", {{-9, 0}, {902, 1}}},
      {"#define X 1\n#define X 2\nX", {{-11, 0}, {902, 1}}},
      {"#define X 1\n#undef X\n#undef Y\nX", {{901, 1, "x"}}},
      {"#ifdef X\n#ifdef Y\nfoo\n#endif\n#define Z 1\nbar\n#endif\nZ", {{901, 1, "z"}}},
      {"#ifndef X\nyes\n#endif\n#ifdef X\nno\n#endif", {{901, 3, "yes"}}},
      {"#define X\n#ifdef X\nyes\n#endif\n#ifndef X\nno\n#endif", {{901, 3, "yes"}}},
      {"#ifdef X\n\"unterminated", {{-4, 0}}},
      {"#ifdef X\n@ $ #include \"none.inc\"\n#endif\nok", {{901, 2, "ok"}}},
      {"#ifdef windows\nwin\n#endif", {{901, 3, "win"}}},
      {"#endif\nafter", {{CP_UNMATCHED_ENDIF, 0}, {901, 5, "after"}}},
      {"#ifdef X\n#endif\n#endif", {{CP_UNMATCHED_ENDIF, 0}}},
      {"#foo bar", {{-6, 0, "#"}, {901, 3, "foo"}, {901, 3, "bar"}}},
      {"#\n1", {{902, 1}}},
      {"#pragma once\n1", {{902, 1}}},
      {"1 #pragma", {{902, 1}}},
      {"1 #define", {{902, 1}}},
      {"1 #", {{902, 1}}},
      {"#include\nx", {{-14, 0}, {901, 1, "x"}}},
      {"#include", {}},
  };
  for (const lex_case& c : cases) {
    start();
    EXPECT_EQ(lex(c.source), c.expected) << "source: " << c.source;
  }
}

// Each level keeps its own state however deep the nesting: a false level once shared its
// state with the level 32 deeper, whose #endif let the rest of the false branch through.
TEST_F(Lexer, ConditionalsNestedDeeplyKeepEveryLevel) {
  const auto repeated = [](const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line;
    return out;
  };
  struct nesting_case {
    std::string source;
    std::vector<token> expected;
  };
  std::vector<nesting_case> cases;
  for (const int depth : {31, 32, 33, 64, 100}) {
    // A false outer level around depth true ones: nothing of it is read.
    cases.push_back({"#ifdef X\n" + repeated("#ifdef windows\n", depth) + "a\n" + repeated("#endif\n", depth) +
                         "leak\n#endif\nafter",
                     {{901, 5, "after"}}});
    // A false level at the bottom of depth true ones hides its own text only.
    cases.push_back({repeated("#ifdef windows\n", depth) + "#ifdef X\nhidden\n#endif\nshown\n" +
                         repeated("#endif\n", depth) + "after",
                     {{901, 5, "shown"}, {901, 5, "after"}}});
  }
  for (const nesting_case& c : cases) {
    start();
    EXPECT_EQ(lex(c.source), c.expected) << "source: " << c.source;
  }
}

TEST_F(Lexer, NamesGivenOnTheCommandLineArePredefined) {
  AddReplacementString("Mode=3");
  AddReplacementString("FLAG");
  AddReplacementString("same=same");
  AddReplacementString("windows=0");
  EXPECT_EQ(lex("mode flag same windows winnt"),
            (std::vector<token>{{902, 3}, {902, 0}, {901, 4, "same"}, {902, 0}, {902, 1}}));
}

TEST_F(Lexer, LinesAreCountedPerFile) {
  // CR LF is one line end; a file ending with or without a line end stays on its last
  // line at its end.
  const auto tokens = lex("a\r\nb\r\n\r\n/* x\n y */ c\n\"s\nt\" d");
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].line, 1);
  EXPECT_EQ(tokens[1].line, 2);
  EXPECT_EQ(tokens[2].line, 5);
  EXPECT_EQ(tokens[3].line, 7);
  EXPECT_EQ(tokens[4].line, 7);
  for (const char* source : {"x\ny", "x\ny\n"}) {
    start();
    lex(source);
    EXPECT_EQ(CPsource_line(), 2) << source;
    EXPECT_EQ(CPsource_name(), "a_string.ccl");
  }
}

TEST_F(Lexer, IncludedFilesAreReadInPlace) {
  folder.write("src/beside.inc", "#define FROM 2\nbeside\n");
  folder.write("src/sub/deeper.inc", "deeper");
  const auto tokens = lex("before\n#include \"beside.inc\"\n#include sub/deeper.inc\nFROM after", "src/a_string.ccl");
  EXPECT_EQ(tokens, (std::vector<token>{
                        {901, 6, "before"}, {901, 6, "beside"}, {901, 6, "deeper"}, {902, 2}, {901, 5, "after"}}));
  EXPECT_EQ(tokens[1].line, 2);      // line 2 of beside.inc
  EXPECT_EQ(tokens.back().line, 4);  // the includer's own line continues

  start();
  testing::internal::CaptureStdout();
  const auto missing = lex("#include \"absent.inc\"\nnext");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: FAILED to open: absent.inc\n");
  EXPECT_EQ(missing, (std::vector<token>{{-13, 0, "absent.inc"}, {901, 4, "next"}}));
}

TEST_F(Lexer, TenSourcesMayBeOpenAtOnce) {
  // The top-level file and nine nested includes are allowed; the tenth include fails.
  for (int level = 1; level <= 10; ++level)
    folder.write("n" + std::to_string(level) + ".inc",
                 "#include n" + std::to_string(level + 1) + ".inc\nlevel" + std::to_string(level) + "\n");
  folder.write("n11.inc", "never\n");
  const auto tokens = lex("#include n1.inc\ntop");
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens[0], (token{-12, 0}));
  ASSERT_EQ(tokens.size(), 11u);
  EXPECT_EQ(tokens[1].text, "level9");
  EXPECT_EQ(tokens[9].text, "level1");
  EXPECT_EQ(tokens[10].text, "top");
}

TEST_F(Lexer, MacroTextsMustFitThePushbackArea) {
  // Each replacement is pushed back before it is read; a text that cannot fit the
  // 500 bytes still pending gives -7 and leaves the input readable.
  const std::string long_text(300, '1');
  const auto tokens = lex("#define L " + long_text + "\n#define BIG L " + long_text + "\nBIG x");
  ASSERT_GE(tokens.size(), 2u);
  EXPECT_EQ(tokens[0], (token{-7, 0}));
  EXPECT_EQ(tokens.back(), (token{901, 1, "x"}));
}
