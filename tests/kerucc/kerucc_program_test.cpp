#include "msgfile/amo_message_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string shipped_amo = std::string(KERU_BIN_DIR) + "/public/bin/amo/";

// A public root holding the shipped program and compiler messages and the given sources.
class Compiler : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"kertmsgs.amo", "kemsmsgs.amo"})
      root.write(std::string("bin/amo/") + name, read_file_text(shipped_amo + name));
  }

  std::string amo(const std::string& name, const scratch_folder& folder) const {
    return folder.path() + "/bin/amo/" + name;
  }

  amo_messages::message_file read_messages(const std::string& path) {
    amo_messages::message_file file;
    std::string detail;
    EXPECT_EQ(amo_messages::read_file(path, stamp, file, detail), amo_messages::read_status::ok) << detail;
    return file;
  }

  program_result compile(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{"-a", "ke", "-r", root.path()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return run_program("kerucc", arguments);
  }

  scratch_folder root;
};

}  // namespace

TEST_F(Compiler, PublicBuildWritesTheUserStringsOnTopOfTheProgramsMessages) {
  root.write("ccl/a_string.ccl",
             "// numbered strings\n"
             "#define FIRST 1\n"
             "FIRST, i, \"first %s\";\n"
             "FIRST + 16 : w \"seventeen\";\n"
             "3, e, \"\";\n");
  root.write("ccl/a_string_more.ccl", "4, s, \"four with \\\"quotes\\\" and \\\\n kept\";\n");
  root.write("ccl/other.ccl", "this file is not a message source");
  const program_result run = compile({"-v"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Compiling a_string.ccl\nCompiling a_string_more.ccl\n"), std::string::npos) << run.out;

  const auto base = read_messages(amo("kertmsgs.amo", root));
  const auto out = read_messages(amo("keusmsgs.amo", root));
  EXPECT_EQ(out.last_entry(), 4017);
  EXPECT_EQ(out.runtime_message(1), "first %s");
  EXPECT_EQ(out.level(4001), 0);
  EXPECT_EQ(out.runtime_message(17), "seventeen");
  EXPECT_EQ(out.level(4017), 1);
  EXPECT_EQ(out.runtime_message(3), "");
  EXPECT_EQ(out.entry(4003).length, 1);
  EXPECT_EQ(out.runtime_message(4), "four with \"quotes\" and \\n kept");
  EXPECT_EQ(out.level(4004), 3);
  // Undefined user numbers read entry 0's text with level 2.
  EXPECT_EQ(out.runtime_message(5), base.text(0));
  EXPECT_EQ(out.level(4005), 2);
  // Every message of the base file is there unchanged.
  for (int e = 0; e <= base.last_entry(); ++e) {
    ASSERT_EQ(out.text(e), base.text(e)) << e;
    ASSERT_EQ(out.level(e), base.level(e)) << e;
  }
  EXPECT_EQ(folder_entries(root.path() + "/bin/amo"),
            (std::vector<std::string>{"kemsmsgs.amo", "kertmsgs.amo", "keusmsgs.amo"}));
}

TEST_F(Compiler, FirstBuildReportsTheMissingOutputAndSucceeds) {
  root.write("ccl/a_string.ccl", "17, 0, \"seventeen\";\n");
  const std::string output = amo("keusmsgs.amo", root);
  program_result run = compile();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "File " + output + " not found\n");
  // N = 4017 is stored high byte first right after the tag and the stamp.
  const std::vector<uint8_t> bytes = read_file_bytes(output);
  ASSERT_GT(bytes.size(), 14u);
  EXPECT_EQ(bytes[12], 0x0F);
  EXPECT_EQ(bytes[13], 0xB1);

  // A read-only output of an earlier build is still replaced, without a report.
  ASSERT_EQ(::chmod(output.c_str(), 0444), 0);
  run = compile();
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file_bytes(output), bytes);
}

TEST_F(Compiler, NamesDefinedOnTheCommandLineSelectDefinitions) {
  root.write("ccl/a_string.ccl",
             "#ifdef metric\n"
             "1, i, \"millimetres\";\n"
             "#endif\n"
             "#ifndef metric\n"
             "1, i, \"inches\";\n"
             "#endif\n"
             "OFFSET + 1, i, \"offset\";\n");
  ASSERT_EQ(compile({"-D", "METRIC", "-D", "offset=40"}).exit_code, 0);
  const auto out = read_messages(amo("keusmsgs.amo", root));
  EXPECT_EQ(out.runtime_message(1), "millimetres");
  EXPECT_EQ(out.runtime_message(41), "offset");
}

// A false branch holds its text out of the message file however deep the levels inside it
// go: at 33 levels the 33rd once shared the first one's state and let its text in.
TEST_F(Compiler, DeeplyNestedConditionalsKeepTheirFalseBranchesOut) {
  for (const int depth : {33, 100}) {
    std::string source = "#ifdef absent\n";
    for (int level = 1; level < depth; ++level) source += "#ifdef windows\n";
    for (int level = 1; level < depth; ++level) source += "#endif\n";
    source += "1, i, \"false branch\";\n#endif\n2, i, \"kept\";\n";
    root.write("ccl/a_string.ccl", source);
    const program_result run = compile();
    ASSERT_EQ(run.exit_code, 0) << depth << run.out << run.err;
    const auto base = read_messages(amo("kertmsgs.amo", root));
    const auto out = read_messages(amo("keusmsgs.amo", root));
    EXPECT_EQ(out.runtime_message(1), base.text(0)) << depth << ": undefined, as the false branch left it";
    EXPECT_EQ(out.runtime_message(2), "kept") << depth;
  }
}

TEST_F(Compiler, SourcesThatDefineNothingRewriteTheBaseFile) {
  root.write("ccl/a_string.ccl", "/* nothing yet */\n");
  ASSERT_EQ(compile().exit_code, 0);
  EXPECT_EQ(read_file_bytes(amo("keusmsgs.amo", root)), read_file_bytes(amo("kertmsgs.amo", root)));
}

TEST_F(Compiler, ErrorsEndWithExitCodeEightAndTheCompilersMessages) {
  root.write("bin/amo/keusmsgs.amo", "previous output");
  root.write("ccl/a_string.ccl", "1, 0, \"one\";\n1, 0, \"again\";\n2, 99, \"level\";\n600, 0, \"big\";\n#endif\n");
  const program_result run = compile({"-x"});
  EXPECT_EQ(run.exit_code, 8);
  EXPECT_NE(run.err.find(" a_string.ccl 2: The message number is already defined"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" a_string.ccl 3: The level must not be above 63."), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(" a_string.ccl 4: The message number must be from 1 to 500."), std::string::npos);
  EXPECT_NE(run.err.find(" a_string.ccl 5: #endif without a matching #ifdef or #ifndef."), std::string::npos);
  // A public build keeps its previous output, even with -x.
  EXPECT_EQ(read_file_text(amo("keusmsgs.amo", root)), "previous output");
}

TEST_F(Compiler, PrivateBuildStartsFromThePublicOutput) {
  root.write("ccl/a_string.ccl", "1, 0, \"public one\";\n");
  ASSERT_EQ(compile().exit_code, 0);

  scratch_folder private_root;
  private_root.write("ccl/a_string.ccl", "2, w, \"private two\";\n");
  private_root.write("bin/amo/.keep", "");
  program_result run = compile({"-p", "-u", private_root.path()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto out = read_messages(amo("keusmsgs.amo", private_root));
  EXPECT_EQ(out.runtime_message(1), "public one");
  EXPECT_EQ(out.runtime_message(2), "private two");

  // Redefining a public number is an error; with -x the private output goes.
  private_root.write("ccl/a_string.ccl", "1, 0, \"mine\";\n");
  run = compile({"-p", "-x", "-u", private_root.path()});
  EXPECT_EQ(run.exit_code, 8);
  EXPECT_NE(run.err.find("already defined"), std::string::npos) << run.err;
  EXPECT_FALSE(file_exists(amo("keusmsgs.amo", private_root)));

  // KEDATA names the private root when -u is absent.
  private_root.write("ccl/a_string.ccl", "3, 0, \"from the environment\";\n");
  run = run_program("kerucc", {"-a", "KE", "-p", "-r", root.path()}, {"KEDATA=" + private_root.path()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_messages(amo("keusmsgs.amo", private_root)).runtime_message(3), "from the environment");
}

TEST_F(Compiler, AllSourcesAreCompiledInSortedOrder) {
  // More sources than the 19 name slots of old: none may be dropped.
  for (int i = 0; i < 25; ++i)
    root.write("ccl/a_string_" + std::to_string(100 + i) + ".ccl",
               std::to_string(i + 1) + ", 0, \"text " + std::to_string(i) + "\";\n");
  root.write("ccl/A_STRING_b.ccl", "30, 0, \"upper\";\n");
  root.write("ccl/a_string_A.ccl", "31, 0, \"lower\";\n");
  const program_result run = compile({"-v"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto out = read_messages(amo("keusmsgs.amo", root));
  for (int i = 0; i < 25; ++i) EXPECT_EQ(out.runtime_message(i + 1), "text " + std::to_string(i));
  EXPECT_EQ(out.runtime_message(30), "upper");
  const std::size_t a = run.out.find("Compiling a_string_A.ccl");
  const std::size_t b = run.out.find("Compiling A_STRING_b.ccl");
  ASSERT_NE(a, std::string::npos);
  EXPECT_LT(run.out.find("Compiling a_string_124.ccl"), a);
  EXPECT_LT(a, b);
}

TEST_F(Compiler, NoSourcesRemovesTheOutput) {
  root.write("bin/amo/keusmsgs.amo", "stale");
  root.write("ccl/readme.txt", "no message sources here");
  const program_result run = compile({"-v"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("No source files exist"), std::string::npos);
  EXPECT_FALSE(file_exists(amo("keusmsgs.amo", root)));
}

TEST_F(Compiler, OffsetsBeyondEighteenBitsAreRefused) {
  // The texts fit the compiler's budget, but with the 4501 index entries of the output
  // the last ones would start beyond byte 262143.
  std::map<int, amo_messages::message_text> big{{0, {2, "none"}}};
  for (int e = 1; e < 1000; ++e) big[e] = {0, std::string(240, 'b')};
  std::string error;
  const auto bytes = amo_messages::build_file(stamp, big, error);
  ASSERT_FALSE(bytes.empty()) << error;
  root.write("bin/amo/kertmsgs.amo", std::string(bytes.begin(), bytes.end()));
  std::string source;
  for (int n = 1; n <= 500; ++n) source += std::to_string(n) + ", 0, \"" + std::string(20, 'u') + "\";\n";
  root.write("ccl/a_string.ccl", source);
  const program_result run = compile();
  EXPECT_EQ(run.exit_code, 8);
  EXPECT_NE(run.err.find("256 KB"), std::string::npos) << run.err;
  EXPECT_EQ(folder_entries(root.path() + "/bin/amo"), (std::vector<std::string>{"kemsmsgs.amo", "kertmsgs.amo"}));
}

TEST_F(Compiler, UnusableBaseFilesAndOutputFolders) {
  root.write("ccl/a_string.ccl", "1, 0, \"one\";\n");
  std::string bytes = read_file_text(amo("kertmsgs.amo", root));
  bytes[17] = char(bytes[17] | 3);  // entry 0's offset now points beyond the file
  root.write("bin/amo/kertmsgs.amo", bytes);
  program_result run = compile();
  EXPECT_EQ(run.exit_code, 8);
  EXPECT_NE(run.err.find("truncated or damaged"), std::string::npos) << run.err;
  // No source is open yet: the message names the damaged file, not a source line.
  EXPECT_NE(run.err.find(amo("kertmsgs.amo", root)), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("UNDEFINED"), std::string::npos) << run.err;

  // A base file that cannot be opened is not announced as read.
  std::remove(amo("kertmsgs.amo", root).c_str());
  run = compile({"-v"});
  EXPECT_EQ(run.exit_code, 8);
  EXPECT_NE(run.err.find("Cannot open the base message file"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("Reading "), std::string::npos) << run.out;

  // The temporary file cannot be created in a private root without bin/amo.
  SetUp();
  scratch_folder private_root;
  private_root.write("ccl/a_string.ccl", "1, 0, \"one\";\n");
  run = compile({"-p", "-u", private_root.path()});
  EXPECT_EQ(run.exit_code, 8);
  EXPECT_NE(run.out.find("couldn't open"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("Cannot create the temporary message file."), std::string::npos) << run.err;
}

TEST_F(Compiler, WithoutItsMessageFileEveryErrorIsFatalAndSaysWhyItHasNoText) {
  root.write("ccl/a_string.ccl", "@\n");
  std::remove(amo("kemsmsgs.amo", root).c_str());
  const program_result run = compile();
  EXPECT_EQ(run.exit_code, 8);
  EXPECT_EQ(run.err.rfind(" Error -6 (no message text: the compiler message file ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("kemsmsgs.amo cannot be read"), std::string::npos) << run.err;
}

TEST_F(Compiler, CommandLineErrors) {
  struct case_row {
    std::vector<std::string> arguments;
    std::string expected;
  };
  std::vector<case_row> cases{
      {{}, "You must set an application prefix."},
      {{"-a", "am"}, "The Prefix(am) is reserved for system use."},
      {{"-a", "Am"}, "The Prefix(Am) is reserved for system use."},
      {{"-a", "abcde"}, "Prefix must be 4 characters or less"},
      {{"-a", "ke", "-c", "1000"}, "Value for sizcpbuf(1000) must be greater than or equal to 1024."},
      {{"-a", "ke", "-g", "x"}, "Integer value for sizpvbuf could not be extracted from (x)."},
      {{"-a", "ke", "-r", "/nonexistent/root"}, "(/nonexistent/root) must exist."},
      {{"-a", "ke", "-q"}, "Unknown option(q)."},
      {{"-a", "ke", "-D", std::string(48, 'd')}, "replacement string is too long."},
  };
  case_row too_many{{"-a", "ke"}, "Too many replacement strings."};
  for (int i = 0; i <= 50; ++i) too_many.arguments.insert(too_many.arguments.end(), {"-D", "n" + std::to_string(i)});
  cases.push_back(too_many);
  for (const case_row& c : cases) {
    const program_result run = run_program("kerucc", c.arguments);
    EXPECT_EQ(run.exit_code, 8);
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
  }
  // A number followed by other characters is read up to them; the sources' root may
  // come from KEROOT.
  root.write("ccl/a_string.ccl", "1, 0, \"one\";\n");
  const program_result run = run_program("kerucc", {"-a", "ke", "-c", "2000x", "-p", "-p"},
                                         {"KEROOT=" + root.path(), "KEDATA=" + root.path()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(read_messages(amo("keusmsgs.amo", root)).runtime_message(1), "one");
}

// A macro whose text names itself after a token expands without end, each expansion a new
// syntax error on the same line: both compilers stop with exit 8 and a message instead of
// looping and growing.
TEST_F(Compiler, SelfNamingMacrosEndWithExit8) {
  const std::vector<std::string> sources = {"#define X 1 X#\n1, 0, \"one\";\nX\n", "#define X 1 X\nX;\n",
                                            "#define X Y\n#define Y 2 X\nX\n"};
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    root.write("ccl/a_string.ccl", source);
    const program_result run = compile();
    EXPECT_EQ(run.exit_code, 8);
    EXPECT_NE(run.err.find("refers to itself"), std::string::npos) << run.err;
    scratch_folder folder;
    const std::string msg = folder.write("loop.msg", "-4000, e, \"none\";\n" + source);
    const program_result built =
        run_program("kerumsgc", {"runtime", msg, folder.path() + "/out.amo", shipped_amo + "kemsmsgs.amo"});
    EXPECT_EQ(built.exit_code, 8);
    EXPECT_NE(built.err.find("refers to itself"), std::string::npos) << built.err;
    EXPECT_FALSE(file_exists(folder.path() + "/out.amo"));
  }
}

// Sources that grow past any real one: a number nested in brackets deeper than the compiler
// follows, and a chain of macros each naming the next twice (finite, but 2^16 expansions),
// are refused with what is wrong instead of a crash or a claim that a macro names itself.
TEST_F(Compiler, SourcesThatGrowTooFarAreRefusedWithTheirReason) {
  std::string doubling;
  for (int i = 0; i < 16; ++i) doubling += "#define m" + std::to_string(i) + " m" + std::to_string(i + 1) + " m" + std::to_string(i + 1) + "\n";
  doubling += "#define m16 1\nm0, 0, \"one\";\n";
  const struct {
    std::string source;
    std::string expected;
  } cases[] = {
      {std::string(200000, '(') + "1" + std::string(200000, ')') + ", 0, \"deep\";\n",
       "The number is nested too deeply in brackets."},
      {doubling, "The expansion of the macro m0 grew too large."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    root.write("ccl/a_string.ccl", c.source);
    const program_result run = compile();
    EXPECT_EQ(run.exit_code, 8);
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("refers to itself"), std::string::npos) << run.err;
  }
  root.write("ccl/a_string.ccl", std::string(400, '(') + "7" + std::string(400, ')') + ", 0, \"seven\";\n");
  EXPECT_EQ(compile().exit_code, 0);
  EXPECT_EQ(read_messages(amo("keusmsgs.amo", root)).runtime_message(7), "seven");
}

// kerumsgc's bad input: each case ends with exit 8, a message naming the file at fault, and
// the output of the last good build as it was. A file no reader accepts (a source that
// defines only entry 0 has no messages) is never written.
TEST_F(Compiler, MessageBuildBadInputKeepsTheGoodOutput) {
  scratch_folder folder;
  const std::string good = folder.write("good.msg", "-4000, e, \"Message not found.\";\n-1, e, \"One.\";\n");
  const std::string output = folder.path() + "/out.amo";
  auto build = [&](const std::string& source) {
    return run_program("kerumsgc", {"runtime", source, output, shipped_amo + "kemsmsgs.amo"});
  };
  ASSERT_EQ(build(good).exit_code, 0);
  const std::string before = read_file_text(output);
  struct bad_case {
    const char* what;
    std::string source;
    std::string named;
  };
  const bad_case cases[] = {
      {"missing source", folder.path() + "/absent.msg", folder.path() + "/absent.msg"},
      {"no message besides entry 0", folder.write("only_zero.msg", "-4000, e, \"Message not found.\";\n"), output},
      {"full disk", good, output},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A disk that fills up: no file of the build may grow beyond 4 KB, a third of the
    // message file (its index alone takes 4 bytes for each of 4001 entries).
    const bool full_disk = std::string(c.what) == "full disk";
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (full_disk) {
      rlimit small = unlimited;
      small.rlim_cur = 4096;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const program_result run = build(c.source);
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(run.exit_code, 8);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_EQ(read_file_text(output), before);
    // Nothing but the sources and the old output: no temporary file stays.
    EXPECT_EQ(folder_entries(folder.path()), (std::vector<std::string>{"good.msg", "only_zero.msg", "out.amo"}));
  }
}
