// A user's procedure hands its local arrays and texts to the built-ins by reference: built
// privately with the build tool, as the program's recompile step does.
#include "ccl/build_tool_run.h"
#include "general_builtins_fixture.h"

namespace {

TEST_F(general_builtins, ProcedureLocalsReachTheBuiltinsByReference) {
  std::filesystem::create_directories(private_ + "/ccl");
  std::ofstream(private_ + "/ccl/mine.ccl") << "procedure 4000 order_of_three result=int\n"
                                               "local keys double[3]\n"
                                               "local order int[3]\n"
                                               "local label char[12]\n"
                                               "keys[0] = 5; keys[1] = 1; keys[2] = 4;\n"
                                               "sort_index &order, &keys;\n"
                                               "sprintf(&label, \"%d%d%d\", order[0], order[1], order[2]);\n"
                                               "strcpy(&work_text, &label);\n"
                                               "order[0] * 100 + order[1] * 10 + order[2]\n"
                                               "end\n";
  ccl_tool_request request;
  request.tool_folder = KERU_BIN_DIR;
  request.root = std::string(KERU_BIN_DIR) + "/public";
  request.private_folder = private_;
  request.tool = "ccl";
  request.prefix = "ke";
  request.private_build = true;
  const ccl_tool_result built = ccl_run_build_tool(ccl_build_tool_arguments(request), private_ + "/ccl.log", 60);
  ASSERT_EQ(built.exit_code, 0) << std::ifstream(private_ + "/ccl.log").rdbuf();
  ccl_reset_subsystem();
  init_item_table();
  load();
  ASSERT_EQ(run("result_int = order_of_three()"), 0);
  EXPECT_EQ(result_int(), 120);  // keys 5, 1, 4 sort as positions 1, 2, 0
  EXPECT_STREQ(text("work_text"), "120");
}

}  // namespace
