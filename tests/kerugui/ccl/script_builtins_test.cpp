// Script sections from the private and public script folders.
#include "base/status_codes.h"
#include "ccl/messages.h"
#include "general_builtins_fixture.h"

namespace {

class script_builtins : public general_builtins {
 protected:
  void SetUp() override {
    general_builtins::SetUp();
    std::filesystem::create_directories(private_ + "/scp");
  }
  void write_script(const std::string& name, const std::string& text) const {
    std::ofstream(private_ + "/scp/" + name, std::ios::binary) << text;
  }
};

TEST_F(script_builtins, HeadersStartParagraphsAndMatchWithoutCase) {
  write_script("tools.scp",
               "notes\n*run inside a paragraph\nresult_int = 99\n\n"
               "*run\nresult_int = result_int + 1;\n  result_double = 2.5\n\n*other\nresult_int = -1\n");
  write_script("myfile.scp", "*Run\nresult_int = result_int + 10\n");
  ints("result_int")[0] = 0;
  for (const char* call : {"run:tools", "RUN:tools.scp", "Run:tools"}) {
    EXPECT_EQ(run(std::string("scp \"") + call + "\""), 0) << call;
  }
  EXPECT_EQ(run("scp \"run:myfile\""), 0);
  EXPECT_EQ(result_int(), 13);
  EXPECT_EQ(result_double(), 2.5);
  EXPECT_EQ(run("scp \"nothing:tools\""), status_prepared);
  EXPECT_NE(msg_buffer.find("nothing:tools"), std::string::npos) << msg_buffer;
}

TEST_F(script_builtins, ParametersBeyondThreeTextsAndSixNumbersAreDropped) {
  write_script("p.scp", "*p\nresult_double = script_value_6\n");
  ASSERT_EQ(run("scp \"p:p\", \"one\", 1, \"two\", 2, 3, \"three\", \"four\", 4, 5, 6, 7"), 0);
  EXPECT_STREQ(text("script_text_1"), "one");
  EXPECT_STREQ(text("script_text_3"), "three");
  EXPECT_EQ(result_double(), 6.0);
  EXPECT_EQ(doubles("script_value_1")[0], 1.0);
  ASSERT_EQ(run("scp \"p:p\""), 0);
  EXPECT_STREQ(text("script_text_1"), "");
  EXPECT_EQ(result_double(), 0.0);
}

TEST_F(script_builtins, NestedCallsRunCachedCodeKeyedByTheWholeSectionName) {
  write_script("nest.scp",
               "*outer\nscp \"inner\"; scp \"inner\"; scp \"section_names_sharing_23_a\"; "
               "scp \"section_names_sharing_23_b\"\n\n"
               "*inner\nresult_int = result_int + 1\n\n"
               "*section_names_sharing_23_a\nresult_double = 1\n\n"
               "*section_names_sharing_23_b\nresult_double_2 = 2\n");
  ints("result_int")[0] = 0;
  ASSERT_EQ(run("scp \"outer:nest\""), 0);
  EXPECT_EQ(result_int(), 2);
  EXPECT_EQ(result_double(), 1.0);
  EXPECT_EQ(doubles("result_double_2")[0], 2.0);
  // outer, inner once, and each of the two long names: the repeat came from the cache.
  EXPECT_EQ(ccl_code_cache.size(), 4u);
}

TEST_F(script_builtins, ThePublicFileAnswersWhenThePrivateOneLacksTheSection) {
  write_script("default.scp", "*mine\nresult_int = 5\n");
  ASSERT_EQ(run("scp \"hello\""), 0);
  EXPECT_TRUE(reported("Hello from the default script"));
  ASSERT_EQ(run("scp \"mine\""), 0);
  EXPECT_EQ(result_int(), 5);
  ASSERT_EQ(run("scp \"params\", \"a\", \"b\", 1.5, 2"), 0);
  EXPECT_TRUE(reported("a b 1.5 2"));
  EXPECT_EQ(run("scp \"absent\""), status_prepared);
}

}  // namespace
