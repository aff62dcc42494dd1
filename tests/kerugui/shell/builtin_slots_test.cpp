// Every built-in slot that the shipped command definitions reach answers: a command, a
// dialog form or a choice list that names a slot nobody installed would tell the user
// "This command is not available" only when picked.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include "base/program_folders.h"
#include "ccl/call_machinery.h"
#include "ccl/ccl_runtime.h"
#include "ccl/definitions.h"
#include "ccl/general_builtins.h"
#include "lens/preferences.h"
#include "shell/builtin_install.h"

namespace {

namespace fs = std::filesystem;

// Slots that may stay unfilled, with the reason.
const std::map<int, const char*> unfilled_on_purpose = {
    {280, "the not_available command itself, kept for definitions that retire a command"},
};
// The extension-library commands answer "not available" by design: the program loads no
// extension libraries.
constexpr int slot_extension = 35;
const int extension_commands[] = {116, 117};

TEST(BuiltinSlots, EverySlotTheDefinitionsNameIsInstalled) {
  ccl_reset_subsystem();
  const fs::path empty = fs::temp_directory_path() / ("keru_slots_" + std::to_string(::getpid()));
  fs::create_directories(empty);
  public_directory = std::string(KERU_BIN_DIR) + "/public";
  private_directory = empty.string();
  ASSERT_EQ(ccl_load_definitions(0), 0);
  install_builtins();
  std::map<int, std::set<std::string>> users;  // slot -> what reaches it
  for (std::size_t n = 0; n < ccl_command_rows.size(); ++n) {
    const ccl_command_row& row = ccl_command_rows[n];
    if (row.builtin_slot >= 0) users[row.builtin_slot].insert("command " + std::to_string(n));
    if (row.dialog_slot >= 0) users[row.dialog_slot].insert("dialog of command " + std::to_string(n));
  }
  for (int d = 0; d < ccl_arg_descriptor_count; ++d) {
    const int source = ccl_arg_descriptors[d].choice_source;
    if ((source & 0xE000) == 0x2000) users[source & 0x1FFF].insert("choices of descriptor " + std::to_string(d));
  }
  EXPECT_GT(users.size(), 250u);
  for (const auto& [slot, who] : users) {
    ASSERT_LT(slot, ccl_builtin_slot_count);
    if (unfilled_on_purpose.count(slot)) continue;
    EXPECT_NE(ccl_builtin_table[static_cast<std::size_t>(slot)], &not_available_cmd)
        << "slot " << slot << " reached by " << *who.begin() << " (and " << who.size() - 1 << " more)";
  }
  // The built-ins that choose by command number: the print built-in draws its graphics
  // codes through the graphics, which install the way there with their built-ins.
  EXPECT_NE(ccl_print_into_graphics, nullptr);
  for (int command : extension_commands) {
    ccl_command = command;
    ccl_nargs = 0;
    EXPECT_EQ(ccl_command_rows[static_cast<std::size_t>(command)].builtin_slot, slot_extension);
    EXPECT_EQ(ccl_builtin_table[slot_extension](), status_not_available) << command;
  }
  ccl_reset_subsystem();
  ccl_reset_builtin_table();
  fs::remove_all(empty);
}

}  // namespace
