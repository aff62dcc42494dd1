// Command and procedure calls run end to end from typed lines.

#include <string>

#include "base/status_codes.h"
#include "ccl_language_fixture.h"

namespace {

class calls_run : public ccl_language {};

code local0() { return local(1, 0); }

// twice(n) = 2n; bump(&n) adds one to the caller's variable; down(n) recurses n times.
std::vector<ccl_language::procedure> procedures() {
  using P = ccl_language::procedure;
  const code twice = code{137} + local0() + op('n') + I(2) + code{109};
  const code bump = statement(assign(local0(), local0() + op('q') + I(1))) + end_code();
  const code down_call = code{0x21} + be16(2) + local0() + op('r') + I(1) + code{109};
  const code recurse = code{137} + down_call + op('q') + I(1) + code{109};
  const code base = code{137} + I(0) + code{109};
  const int else_at = 3 + 2 + 1 + 6 + 1 + static_cast<int>(recurse.size());
  const code down = code{131} + be16(else_at) + local0() + op('u') + I(0) + code{109} + recurse + base;
  // down again, with its call inside 40 parentheses.
  const code deep_call = code{0x21} + be16(3) + local0() + op('r') + I(1) + code{109};
  const code deep_recurse =
      code{137} + repeated({'|'}, 40) + deep_call + op('q') + I(1) + repeated({125}, 40) + code{109};
  const code deep = code{131} + be16(13 + static_cast<int>(deep_recurse.size())) + local0() + op('u') + I(0) +
                    code{109} + deep_recurse + base;
  return {P{"twice", 1, {2}, twice}, P{"bump", 0, {0x4000 | 2}, bump}, P{"down", 1, {2}, down},
          P{"deep", 1, {2}, deep}};
}

TEST_F(calls_run, EmptyLineRunsTheUnderscoreCommand) {
  load_language();
  EXPECT_EQ(ccl_compile_line(""), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].command, cmd_empty);
}

TEST_F(calls_run, ArgumentsByValueDefaultAndPrompt) {
  load_language();
  ccl_prompt_function = [](const char*, const char*, std::string& answer, int) {
    answer = "2 + 3";
    return 0;
  };
  const struct {
    const char* line;
    std::vector<double> numbers;
    std::vector<int> origins;
  } cases[] = {
      {"show 1 2 3", {1, 2, 3}, {0, 0, 0}}, {"show 1 2", {1, 2, 7}, {0, 0, 1}}, {"s_ 1 ?", {1, 7}, {0, 1}},
      {"show 1 ?", {1, 5, 7}, {0, 0, 1}},   {"* 4 5 6", {4, 5, 6}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    calls().clear();
    EXPECT_EQ(ccl_compile_line(c.line), 0) << c.line;
    ASSERT_EQ(calls().size(), 1u) << c.line;
    EXPECT_EQ(calls()[0].numbers, c.numbers) << c.line;
    EXPECT_EQ(calls()[0].origins, c.origins) << c.line;
  }
}

TEST_F(calls_run, PromptCancelledEndsTheCall) {
  load_language();
  EXPECT_NE(ccl_compile_line("show 1 ?"), 0);
  EXPECT_TRUE(calls().empty());
}

TEST_F(calls_run, ReferenceArgumentIsWrittenBack) {
  load_language();
  set_int_var(var_a, 2);
  EXPECT_EQ(ccl_compile_line("setref a"), 0);
  EXPECT_EQ(int_var(var_a), 42);
}

TEST_F(calls_run, ResultTypes) {
  load_language();
  EXPECT_EQ(ccl_compile_line("a = getval(3)"), 0);
  EXPECT_EQ(int_var(var_a), 30);
  EXPECT_EQ(ccl_compile_line("a = badtype"), -15);
  EXPECT_EQ(ccl_compile_line("x = noresult"), -16);
  EXPECT_EQ(ccl_compile_line("na"), -441);

  // From C code: the slot runs with the arguments the caller prepared.
  ccl_args = reset_scratch_arguments();
  ccl_args[0]->value.i = 11;
  ccl_nargs = 1;
  calls().clear();
  EXPECT_EQ(ccl_run_command(cmd_show), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].numbers, std::vector<double>{11});
  EXPECT_EQ(ccl_run_command(cmd_na), -441);
}

TEST_F(calls_run, HookTurnsFailureIntoSuccessOnce) {
  load_language();
  std::snprintf(ccl_hook_procedure.data(), ccl_hook_procedure.size(), "fixit");
  EXPECT_EQ(ccl_compile_line("fail; show 1 2 3"), 0);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].command, cmd_fail);
  EXPECT_EQ(calls()[1].command, cmd_fixit);
  EXPECT_EQ(calls()[2].command, cmd_show);

  // A hook that fails itself is not run again for its own failure.
  calls().clear();
  std::snprintf(ccl_hook_procedure.data(), ccl_hook_procedure.size(), "fail");
  EXPECT_EQ(ccl_compile_line("fail"), -20);
  EXPECT_EQ(calls().size(), 2u);
}

TEST_F(calls_run, LimitsAndChoices) {
  load_language();
  EXPECT_EQ(ccl_compile_line("limited 9.5"), 0);
  EXPECT_EQ(ccl_compile_line("limited 10.5"), status_prepared);
  calls().clear();
  EXPECT_EQ(ccl_compile_line("colour red; colour G; colour green"), 0);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].texts[0], "Red");
  EXPECT_EQ(calls()[1].texts[0], "Green");
  EXPECT_EQ(calls()[2].texts[0], "Green");
  EXPECT_EQ(ccl_compile_line("colour blue"), -21);

  // Text that matches no colour waits for the shade; the colour takes its default.
  calls().clear();
  EXPECT_EQ(ccl_compile_line("paint blue; paint g grey"), 0);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].texts, (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(calls()[1].texts, (std::vector<std::string>{"Green", "Grey"}));
  EXPECT_EQ(ccl_compile_line("paint blue blue"), -21);
  EXPECT_EQ(ccl_compile_line("paint pink"), -21);
}

// A comment after a text typed without quotes ends the text as it ends the statement: the
// built-in never sees it, nor a block comment after a blank. Two slashes inside quotes are text.
TEST_F(calls_run, CommentsEndUnquotedTexts) {
  load_language();
  const struct {
    const char* line;
    std::vector<std::string> texts;
  } cases[] = {
      {"note plain words // a comment", {"plain words"}},
      {"note plain words// a comment", {"plain words"}},
      {"note plain words\t// tab, then a comment", {"plain words"}},
      {"note words // a comment; note more", {"words"}},
      {"note \"quoted // kept\" // dropped", {"quoted // kept"}},
      {"note said \"a // b\" then // dropped", {"said \"a // b\" then"}},
      {"note said \"a \\\" // b\" // dropped", {"said \"a \\\" // b\""}},
      {"note a/b / c", {"a/b / c"}},
      {"note plain words /* a comment */", {"plain words"}},
      {"note words\t/* a comment */", {"words"}},
      {"note \"quoted /* kept */\" /* dropped */", {"quoted /* kept */"}},
      {"note lens/*.len", {"lens/*.len"}},
      {"tag word /* a comment */ 5", {"word", ""}},
      {"tag word// a comment", {"word", ""}},
      {"tag word 5 // a comment", {"word", ""}},
  };
  for (const auto& c : cases) {
    calls().clear();
    EXPECT_EQ(ccl_compile_line(c.line), 0) << c.line;
    ASSERT_EQ(calls().size(), 1u) << c.line;
    EXPECT_EQ(calls()[0].texts, c.texts) << c.line;
  }
  calls().clear();
  EXPECT_EQ(ccl_compile_line("tag word// a comment"), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].numbers[1], 7);
}

TEST_F(calls_run, NumberedChoiceListsAtCompileTime) {
  load_language();
  set_int_var(var_a, 9);
  EXPECT_EQ(ccl_compile_line("size small 5; size L 6; size a"), 0);
  ASSERT_EQ(calls().size(), 3u);
  EXPECT_EQ(calls()[0].numbers, (std::vector<double>{1, 5}));
  EXPECT_EQ(calls()[1].numbers, (std::vector<double>{2, 6}));
  EXPECT_EQ(calls()[2].numbers, (std::vector<double>{2, 9}));
  // A number where the required choice stands: the selected choice fills it and the number
  // moves on to the next argument, so the 4 is a value more than size takes.
  int status = 0;
  compile_only("size 3 4", status);
  EXPECT_EQ(status, -54);
  compile_only("size 3 ]", status);
  EXPECT_EQ(status, -11);
}

TEST_F(calls_run, CachedTextKeepsTheWholeName) {
  load_language();
  const std::string name = "a_procedure_name_of_forty_characters_xyz";
  set_int_var(var_b, 0);
  EXPECT_EQ(ccl_compile_line(("cached " + name + "; show b 0").c_str()), 0);
  EXPECT_EQ(int_var(var_b), 2);
  ASSERT_EQ(ccl_code_cache.size(), 1u);
  EXPECT_EQ(ccl_code_cache[0].text, name);
  // The line around the nested texts went on where it was.
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].numbers[0], 2);
}

TEST_F(calls_run, ProceduresFromTheCodeFile) {
  load_language(procedures());
  EXPECT_EQ(ccl_compile_line("a = twice(21)"), 0);
  EXPECT_EQ(int_var(var_a), 42);
  set_int_var(var_b, 5);
  EXPECT_EQ(ccl_compile_line("bump(b); bump(b)"), 0);
  EXPECT_EQ(int_var(var_b), 7);
  // 120 nested calls are allowed, the 121st is refused.
  EXPECT_EQ(ccl_compile_line("a = down(119)"), 0);
  EXPECT_EQ(int_var(var_a), 119);
  EXPECT_EQ(ccl_compile_line("a = down(120)"), -5);
  // A dialog requested for a procedure with arguments ends the call: the dialog runs it.
  ccl_dialog_once = 1;
  EXPECT_EQ(ccl_compile_line("a = twice(4)"), status_cancelled);
  EXPECT_EQ(int_var(var_a), 119);
  EXPECT_EQ(ccl_dialog_once, 0);
  // The levels of expressions add up over the calls: fewer calls of a deeply nested
  // procedure are too complex.
  EXPECT_EQ(ccl_compile_line("a = deep(50)"), 0);
  EXPECT_EQ(int_var(var_a), 50);
  EXPECT_EQ(ccl_compile_line("a = deep(110)"), -63);
}

// A call that gives no value leaves nothing where a value is kept, not the bits its arguments
// left: a procedure declaring no result whose body computes nothing, given 5, is refused as a
// command's argument (-16) and, as a formula (a cell's, a field's), at once (-49).
TEST_F(calls_run, CallsWithoutAResultLeaveNothing) {
  load_language({{"nothing", 0, {2}, end_code()}});
  EXPECT_EQ(ccl_compile_line("show nothing(5)"), -16);
  EXPECT_TRUE(calls().empty());
  ccl_begin_compile("nothing(5)", 0, ccl_compile_area);
  EXPECT_EQ(ccl_compile_text(true), -49);
  ccl_compiling = 0;
  // As a statement of a text the procedure runs.
  EXPECT_EQ(ccl_compile_line("nothing(5); show 1 2 3"), 0);
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(calls_run, DoubleReturnedAsAnInteger) {
  // Each procedure returns one double constant under an integer or character result type.
  struct returned {
    const char* name;
    int type;
    double value;
    int status;
    int32_t stored;
  };
  const returned cases[] = {
      {"frac", 1, 3.9, 0, 3},         {"negfrac", 1, -3.9, 0, -3},      {"edge", 1, 2147483647.0, 0, 2147483647},
      {"big", 1, 3e9, -26, 17},       {"negbig", 1, -3e9, -26, 17},     {"letter", 3, 65.7, 0, 65},
      {"bigletter", 3, 3e9, -26, 17}, {"wideletter", 3, 300.0, -3, 17},
  };
  std::vector<ccl_language::procedure> list;
  for (const returned& c : cases) list.push_back({c.name, c.type, {}, code{137} + D(c.value) + code{109}});
  load_language(list);
  for (const returned& c : cases) {
    set_int_var(var_a, 17);
    const std::string line = std::string("a = ") + c.name + "()";
    EXPECT_EQ(ccl_compile_line(line.c_str()), c.status) << c.name;
    EXPECT_EQ(int_var(var_a), c.stored) << c.name;
  }
}

TEST_F(calls_run, EvictedCallerIsReloaded) {
  // outer() = inner() + 1 where inner's code does not fit beside outer's.
  const code inner = statement(I(0)) + statement(I(0)) + statement(I(0)) + code{137} + I(5) + code{109};
  const code outer = code{137, 0x21} + be16(1) + op('q') + I(1) + code{109};
  load_language({{"outer", 1, {}, outer}, {"inner", 1, {}, inner}}, ccl_compile_area + 40);
  ASSERT_GT(inner.size() + outer.size(), 40u);
  // A dialog requested for a procedure without arguments is dropped and the call runs.
  ccl_dialog_once = 1;
  EXPECT_EQ(ccl_compile_line("a = outer()"), 0);
  EXPECT_EQ(int_var(var_a), 6);
  EXPECT_EQ(ccl_dialog_once, 0);
}

}  // namespace

namespace {

// A command without descriptors takes up to 24 arguments; the full 24 leave nothing
// behind for the statement after it.
TEST_F(calls_run, FreeCountCommandWithAllTwentyFourArguments) {
  load_language();
  std::string line = "xeq";
  for (int k = 1; k <= 24; ++k) line += " " + std::to_string(k);
  line += "; s_ 9 8";
  EXPECT_EQ(ccl_compile_line(line.c_str()), 0);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].nargs, 24);
  EXPECT_EQ(calls()[0].numbers.back(), 24);
  EXPECT_EQ(calls()[1].command, cmd_s);
  EXPECT_EQ(calls()[1].numbers, (std::vector<double>{9, 8}));
}

// A text handed to a procedure is held against the argument's length limits, as for a
// built-in command.
TEST_F(calls_run, ProcedureTextArgumentIsHeldAgainstItsLimits) {
  load_language({ccl_language::procedure{"label", 0, {d_text}, end_code()}});
  ccl_arg_descriptors[d_text].upper_limit = 0x2000 | 0;  // at most 7 characters
  EXPECT_EQ(ccl_compile_line("label(\"seven..\")"), 0);
  EXPECT_EQ(ccl_compile_line("label(\"eight...\")"), status_prepared);
}

}  // namespace
