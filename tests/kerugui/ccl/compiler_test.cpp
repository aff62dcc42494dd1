// The command-line compiler against p-code assembled by hand, its refusals, and the scanner.

#include <string>

#include "ccl_language_fixture.h"
#include "ccl/ccl_compiler.h"
#include "ccl/constant_call.h"
#include "ccl/ccl_scanner.h"

namespace {

const code A = {0x11, 0, 0};
const code B = {0x11, 0, 1};
const code X = {0x12, 0, 2};
code V(const code& subscript) { return code{0x15, 0, 3} + subscript + code{109}; }
code st(const code& e) { return code{129} + e + code{109}; }
code shown(const code& e) { return st(e) + code{138}; }
code set(const code& var, const code& value) { return var + code{0xFB} + value; }
code cmd(int n) { return code{0x28} + be16(n); }
code arg(const code& e) { return e + code{109}; }
code jump(int opcode, std::size_t target) {
  return code{static_cast<unsigned char>(opcode)} + be16(static_cast<int>(target));
}
const code end = {136};

class compiler : public ccl_language {
 protected:
  void SetUp() override {
    ccl_language::SetUp();
    load_language();
  }
};

struct golden_case {
  const char* line;
  code expected;
};

std::vector<golden_case> golden_table() {
  std::vector<golden_case> t;
  t.push_back({"a", shown(A) + end});
  t.push_back({"a = b = 3", st(set(A, set(B, I(3)))) + end});
  t.push_back({"a + 1 * 2", shown(A + op('q') + I(1) + op('n') + I(2)) + end});
  t.push_back({"x = -1.5", st(set(X, op('r') + D(1.5))) + end});
  t.push_back({"a = (1 + 2) * 3", st(set(A, group(I(1) + op('q') + I(2)) + op('n') + I(3))) + end});
  t.push_back({"'A' + 0x1F + 010", shown(I(65) + op('q') + I(31) + op('q') + I(10)) + end});
  t.push_back({"v[2] += a++", st(V(I(2)) + code{241} + A + code{0x43}) + end});
  t.push_back({"--b", st(B + code{0x40}) + end});
  {
    // while: test at the top, jump back after the body.
    const code cond = A + op('s') + I(3) + code{109};
    const code body = st(A + code{0x43});
    const std::size_t exit = 3 + cond.size() + body.size() + 3;
    t.push_back({"while (a < 3) a++", jump(131, exit) + cond + body + jump(133, 0) + end});
  }
  {
    // for: the increment sits before the body and is reached by the jump at its end.
    const code init = st(set(A, I(0)));
    const std::size_t top = init.size();
    const code cond = A + op('s') + I(3) + code{109};
    const code incr = st(A + code{0x43});
    const code body = st(B + code{241} + A);
    const std::size_t after_cond = top + 3 + cond.size();
    const std::size_t incr_at = after_cond + 3;
    const std::size_t body_at = incr_at + incr.size() + 3;
    const std::size_t exit = body_at + body.size() + 3;
    t.push_back({"for (a = 0; a < 3; a++) b += a", init + jump(131, exit) + cond + jump(133, body_at) + incr +
                                                       jump(133, top) + body + jump(133, incr_at) + end});
  }
  {
    // An empty for: no condition, straight back to the top.
    const code body = st(A + code{0x43});
    t.push_back({"for (;;) a++", body + jump(133, 0) + end});
  }
  {
    const code c1 = st(set(B, I(1)));
    const code c2 = st(set(B, I(2)));
    const code c0 = st(set(B, I(0)));
    const std::size_t head = 3 + A.size() + 1;
    const std::size_t c1_at = head;
    const std::size_t c2_at = c1_at + c1.size() + 3;
    const std::size_t d_at = c2_at + c2.size();
    const std::size_t table_at = d_at + c0.size() + 3;
    const std::size_t exit = table_at + 4 + 8;
    const code table = be16(2) + be16(static_cast<int>(d_at)) + be16(1) + be16(static_cast<int>(c1_at)) + be16(2) +
                       be16(static_cast<int>(c2_at));
    t.push_back({"switch (a) { case 1: b = 1; break; case 2: b = 2; default: b = 0; }",
                 jump(134, table_at) + A + code{109} + c1 + jump(133, exit) + c2 + c0 + jump(135, exit) + table + end});
  }
  {
    // A switch without default leaves through the first byte after its table.
    const code c1 = st(set(B, I(1)));
    const std::size_t c1_at = 3 + A.size() + 1;
    const std::size_t table_at = c1_at + c1.size() + 3;
    const std::size_t exit = table_at + 8;
    const code table = be16(1) + be16(static_cast<int>(exit)) + be16(static_cast<std::size_t>(-5) & 0xFFFF) +
                       be16(static_cast<int>(c1_at));
    t.push_back(
        {"switch (a) { case -5: b = 1; }", jump(134, table_at) + A + code{109} + c1 + jump(135, exit) + table + end});
  }
  {
    // One end label for the whole if-else chain.
    const code b1 = st(set(B, I(1)));
    const code b2 = st(set(B, I(2)));
    const code b3 = st(set(B, I(3)));
    const std::size_t first = 3 + A.size() + 1;
    const std::size_t second_test = first + b1.size() + 3;
    const std::size_t second_body = second_test + 3 + B.size() + 1;
    const std::size_t else_at = second_body + b2.size() + 3;
    const std::size_t end_at = else_at + b3.size();
    t.push_back({"if (a) b = 1; else if (b) b = 2; else b = 3", jump(131, second_test) + A + code{109} + b1 +
                                                                    jump(133, end_at) + jump(131, else_at) + B +
                                                                    code{109} + b2 + jump(133, end_at) + b3 + end});
  }
  {
    const code body = st(A + code{0x43});
    t.push_back({"do a++; while (a < 3)", body + jump(132, 0) + A + op('s') + I(3) + code{109} + end});
  }
  t.push_back({";", st(cmd(0)) + end});
  t.push_back({"s12 5", st(cmd(2) + arg(I(12)) + arg(I(5))) + end});
  t.push_back({"s12(5)", st(cmd(2) + arg(I(12)) + arg(I(5))) + end});
  t.push_back({"s_ 1 ?", st(cmd(2) + arg(I(1)) + code{97}) + end});
  t.push_back({"s_ * 4", st(cmd(2) + code{109} + arg(I(4))) + end});
  t.push_back({"s_ 1", st(cmd(2) + arg(I(1)) + code{109}) + end});
  t.push_back({"* 1 2", st(cmd(1) + arg(I(1)) + arg(I(2)) + code{109}) + end});
  t.push_back({"getval(3) + 1", shown(code{0x29} + be16(4) + arg(I(3)) + op('q') + I(1)) + end});
  t.push_back({"setref a", st(cmd(8) + code{127} + A + code{109}) + end});
  t.push_back({"colour red", st(cmd(9) + code{127, 0x37} + be16(4) + code{0, 0, 'r', 'e', 'd', 0, 109}) + end});
  t.push_back({"a = 1, b = 2", st(set(A, I(1))) + st(set(B, I(2))) + end});
  return t;
}

TEST_F(compiler, GoldenPcode) {
  for (const auto& c : golden_table()) {
    int status = 0;
    const code got = compile_only(c.line, status);
    EXPECT_EQ(status, 0) << c.line;
    EXPECT_EQ(got, c.expected) << c.line;
  }
}

TEST_F(compiler, SwitchTableHolds255Cases) {
  auto line = [](int cases) {
    std::string s = "switch (a) {";
    for (int k = 0; k < cases; ++k) s += " case " + std::to_string(k) + ": b = " + std::to_string(k) + "; break;";
    return s + " }";
  };
  int status = 0;
  compile_only(line(255), status);
  EXPECT_EQ(status, 0);
  compile_only(line(256), status);
  EXPECT_EQ(status, -10);
}

TEST_F(compiler, Refusals) {
  const struct {
    const char* line;
    int status;
  } cases[] = {
      {"2 + a = 3", -51},
      {"- -1", -11},
      {"break", -44},
      {"case 1: a = 1", -44},
      {"do a++; b", -52},
      {"switch (a) { case 2: b = 1; case 0x2: b = 2; }", -42},
      {"switch (a) { case 32768: b = 1; }", -33},
      {"switch (a) { default: b = 1; default: b = 2; }", -44},
      {"switch (a) { b = 1; }", -27},
      {"while a < 3", -18},
      {"while (a < 3; a++", -12},
      {"a = 99999999999", -41},
      {"nosuchname 1", -13},
      {"a = show 1", -49},
      {"setref 3", -46},
      {"getval 3", -18},
      {"v = 1", -19},
      {"a $ 1", -11},
      {"/* open", -3989},
      {"3++", -51},
      {"a++ = 3", -51},
      {"b-- += 1", -51},
      {"xeq 1 * 3", -53},
  };
  for (const auto& c : cases) {
    int status = 0;
    compile_only(c.line, status);
    EXPECT_EQ(status, c.status) << c.line;
  }
}

TEST_F(compiler, OverlongLineFailsWithoutRunning) {
  std::string line;
  while (line.size() < 40000) line += "show 1 2 3;";
  EXPECT_EQ(ccl_compile_line(line.c_str()), -10);
  EXPECT_TRUE(calls().empty());
}

TEST_F(compiler, NestingDeeperThanAnyRealTextIsTooComplex) {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
  };
  const struct {
    std::string line;
    int status;
  } cases[] = {
      {"a = " + repeat("(", 100) + "1" + repeat(")", 100), 0},
      {"a = " + repeat("getval(", 50) + "1" + repeat(")", 50), 0},
      {repeat("if (a) {", 50) + "b = 1;" + repeat("}", 50), 0},
      {"a = " + repeat("(", 100000) + "1" + repeat(")", 100000), -63},
      {"a = " + repeat("getval(", 20000) + "1" + repeat(")", 20000), -63},
      {"a = " + repeat("-(", 5000) + "1" + repeat(")", 5000), -63},
      {repeat("if (a) {", 20000) + repeat("}", 20000), -63},
      {repeat("while (a) ", 20000) + "b = 1", -63},
  };
  for (const auto& c : cases) {
    int status = 0;
    compile_only(c.line, status);
    EXPECT_EQ(status, c.status) << c.line.substr(0, 40);
  }
  // A typed line takes the same path: refused, and nothing of it runs.
  EXPECT_EQ(ccl_compile_line(("show 1 " + repeat("(", 100000)).c_str()), -63);
  EXPECT_TRUE(calls().empty());
}

// What the code of a line does, read before it runs: one call of a command whose arguments
// are all written out, or anything else.
TEST_F(compiler, ConstantCallsAreReadFromTheCode) {
  const struct {
    const char* line;
    int command;  // -1: no constant call
  } cases[] = {
      {"show 1 2 3", cmd_show},
      {"show -1, 2.5", cmd_show},
      {"show 1", cmd_show},
      {"xeq 1 2 3", cmd_xeq},
      {"cached \"a; b\"", cmd_cached},
      {"show 1 2 3  // a; show 4", cmd_show},
      {"show 1 2 3; show 4", -1},
      {"show a", -1},
      {"show 1+2", -1},
      {"show (1)", cmd_show},  // the arguments in parentheses
      {"show 1 (2)", -1},
      {"show getval(2)", -1},
      {"show ?", -1},
      {"cached t", -1},
      {"setref a", -1},
      {"a = 3", -1},
      {"a", -1},
      {"if (a) show 1", -1},
      {"// a comment", -1},
  };
  for (const auto& c : cases) {
    int status = 0;
    const code compiled = compile_only(c.line, status);
    ASSERT_EQ(status, 0) << c.line;
    EXPECT_EQ(ccl_constant_command(compiled.data(), compiled.data() + compiled.size()), c.command) << c.line;
  }
}

// A gate sees the code a line compiles to before any of it runs: what it refuses runs
// nothing and reports nothing; what it accepts runs as it was compiled.
TEST_F(compiler, AGateDecidesWhetherTheCodeRuns) {
  const ccl_code_gate show_only = [](const unsigned char* code, const unsigned char* end) {
    return ccl_constant_command(code, end) == cmd_show;
  };
  EXPECT_EQ(ccl_execute_string("show 1 2 3", 0, show_only), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].numbers, (std::vector<double>{1, 2, 3}));
  for (const char* line : {"show 1; show 2", "xeq 1", "a = 5", "show getval(2)"})
    EXPECT_EQ(ccl_execute_string(line, 0, show_only), ccl_status_refused) << line;
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_EQ(int_var(var_a), 0);
  EXPECT_EQ(ccl_error, 0);
}

TEST_F(compiler, NestedSwitchesKeepTheirOwnTables) {
  int status = 0;
  compile_only("switch (a) { case 1: switch (b) { case 1: a = 2; } case 2: b = 3; }", status);
  EXPECT_EQ(status, 0);
  set_int_var(var_a, 1);
  set_int_var(var_b, 1);
  EXPECT_EQ(ccl_compile_line("switch (a) { case 1: switch (b) { case 1: a = 2; } case 2: b = 3; }"), 0);
  EXPECT_EQ(int_var(var_a), 2);
  EXPECT_EQ(int_var(var_b), 3);
}

struct token_case {
  const char* text;
  std::vector<int> classes;
  std::vector<int> values;  // checked where not -2
};

TEST(scanner, Tokens) {
  const token_case cases[] = {
      {"WHILE While whilex", {9, 9, 901}, {9, 9, 6}},
      {"1e5 .5 1e", {903, 903, 902, 901}, {3, 2, 1, 1}},
      {"1e+", {902, 901, 305}, {1, 1, 'q'}},
      {"010 0x1F 0x", {902, 902, 902, 901}, {10, 31, 0, 1}},
      {"12345678901", {902}, {-1}},
      {"'a' '\\n' '\\101' '\\x41'", {902, 902, 902, 902}, {97, 10, 65, 65}},
      {"'ab'", {39, 901, 39}, {39, 2, 39}},
      {">>= =<", {306, 306, 305}, {219, 251, 's'}},
      {"$", {-11}, {-2}},
  };
  for (const auto& c : cases) {
    ccl_scan_start(c.text);
    for (std::size_t k = 0; k < c.classes.size(); ++k) {
      const int cls = ccl_next_token();
      EXPECT_EQ(cls, c.classes[k]) << c.text << " token " << k;
      if (c.values[k] != -2) {
        EXPECT_EQ(ccl_token_value, c.values[k]) << c.text << " token " << k;
      }
    }
  }
}

TEST(scanner, ArgumentModeSeparators) {
  const struct {
    const char* text;
    int separators;
  } cases[] = {{"a b", 1}, {"a,b", 1}, {"a , b", 1}, {"a,,b", 2}};
  for (const auto& c : cases) {
    ccl_scan_start(c.text);
    ccl_arg_mode = 1;
    int separators = 0;
    while (ccl_next_token() != 900) separators += ccl_token_class == 106;
    ccl_arg_mode = 0;
    EXPECT_EQ(separators, c.separators) << c.text;
  }
}

TEST(scanner, NamesAreCutAt47Characters) {
  const std::string a = std::string(47, 'q') + "abc";
  const std::string b = std::string(47, 'q') + "xyz";
  ccl_scan_start(a.c_str());
  ccl_next_token();
  const std::string first = ccl_token;
  ccl_scan_start(b.c_str());
  ccl_next_token();
  EXPECT_EQ(first.size(), 47u);
  EXPECT_EQ(first, ccl_token);
}

TEST(scanner, StringsAndEscapes) {
  ccl_scan_start("\"a\\\\b\\nc\"");
  ASSERT_EQ(ccl_next_token(), 904);
  EXPECT_EQ(ccl_token, "a\\b\\nc");
  // Unread and read again gives the same string, its escapes already resolved.
  ccl_unread_token();
  ASSERT_EQ(ccl_next_token(), 904);
  EXPECT_EQ(ccl_token, "a\\b\\nc");
}

TEST(scanner, PushBackOverflowIsRefusedNotDropped) {
  ccl_scan_start("");
  EXPECT_EQ(ccl_push_text(std::string(ccl_pushback_size, 'a')), 0);
  EXPECT_EQ(ccl_push_text("b"), -10);
  EXPECT_EQ(ccl_compile_error, -10);
  EXPECT_LT(ccl_next_token(), 0);
}

}  // namespace
