// Program-state flags and availability rules, loaded from a definition file.

#include "ccl_test_support.h"

namespace {

// Rules are packed as bytes, with a flag written as its number plus one, so F(4) is 5. The tests
// write them to a definition file, load it, change flags and read the outcome through
// ccl_check_rule. Flags and rule results are shared global state: load_rules computes the results
// once, and after that they follow the flag changes.
constexpr unsigned char F(int flag) { return static_cast<unsigned char>(flag + 1); }

class ccl_flags_rules : public ccl_fixture {
 protected:
  // Loads rules from a definition file built around them.
  void load_rules(const std::vector<amo_bytes>& rules) {
    amo_definition_content content;
    content.rules = rules;
    ASSERT_EQ(load_definitions(content), 0);
    ccl_eval_all_rules();
  }
  static void set_flags(std::initializer_list<std::pair<int, bool>> flags) {
    for (const auto& [n, on] : flags) on ? ccl_flag_set(n) : ccl_flag_clear(n);
  }
  static bool holds(int rule) { return ccl_check_rule(rule) == 0; }
};

TEST_F(ccl_flags_rules, WorkedExampleOverItsTruthTable) {
  // 7E 05 'z' 0C 'y' 03: !f4 || (f11 && f2)
  load_rules({amo_rule_bytes(0, {0x7E, 0x05, 'z', 0x0C, 'y', 0x03})});
  // The operand bytes 0x05, 0x0C and 0x03 are flags 4, 11 and 2. With bits = 3, f4 and f11 are set
  // and f2 is clear, so both sides of the OR are false and the rule fails.
  for (int bits = 0; bits < 8; ++bits) {
    const bool f4 = bits & 1, f11 = bits & 2, f2 = bits & 4;
    set_flags({{4, f4}, {11, f11}, {2, f2}});
    EXPECT_EQ(holds(0), !f4 || (f11 && f2)) << "f4=" << f4 << " f11=" << f11 << " f2=" << f2;
  }
}

TEST_F(ccl_flags_rules, PrecedenceGroupsAndSkippedOperands) {
  // 'y' is AND, 'z' is OR, '~' negates the operand or group after it, and '|' both opens and
  // closes a group.
  load_rules({
      amo_rule_bytes(0, {F(4), 'y', F(5), 'z', F(6)}),            // (f4 && f5) || f6
      amo_rule_bytes(0, {'|', F(4), 'z', F(5), '|', 'y', F(6)}),  // (f4 || f5) && f6
      amo_rule_bytes(0, {'~', '|', F(4), 'y', F(5), '|'}),        // !(f4 && f5)
      amo_rule_bytes(0, {'~', F(4), 'y', F(5)}),                  // !f4 && f5
      amo_rule_bytes(0, {F(4), 'q', F(5), 'y', F(6)}),            // '+' acts as OR at its rank, above AND
  });
  for (int bits = 0; bits < 8; ++bits) {
    const bool f4 = bits & 1, f5 = bits & 2, f6 = bits & 4;
    set_flags({{4, f4}, {5, f5}, {6, f6}});
    EXPECT_EQ(holds(0), (f4 && f5) || f6) << bits;
    EXPECT_EQ(holds(1), (f4 || f5) && f6) << bits;
    EXPECT_EQ(holds(2), !(f4 && f5)) << bits;
    EXPECT_EQ(holds(3), !f4 && f5) << bits;
    // With only f4 set the expected result is false; if AND bound tighter here, f4 alone would
    // make the rule true.
    EXPECT_EQ(holds(4), (f4 || f5) && f6) << bits;
  }
}

TEST_F(ccl_flags_rules, OnlyRealChangesEvaluateAndMarkMenus) {
  load_rules({amo_rule_bytes(0, {F(9)})});
  ccl_flag_set(9);
  EXPECT_EQ(ccl_menus_stale, 1);
  ccl_menus_stale = 0;
  ccl_flag_set(9);
  EXPECT_EQ(ccl_menus_stale, 0);
  // Flag 20 is already clear, so clearing it is no change and the menus stay unmarked.
  ccl_flag_clear(20);
  EXPECT_EQ(ccl_menus_stale, 0);
  ccl_flag_clear(9);
  EXPECT_EQ(ccl_menus_stale, 1);
  EXPECT_FALSE(holds(0));
  EXPECT_EQ(ccl_flag_test(103), 0);
  ccl_flag_set(103);
  // Flags lie eight to a byte, lowest bit first: 103 is byte 12, bit 7, hence 0x80.
  EXPECT_EQ(ccl_flags[12], 0x80);
}

TEST_F(ccl_flags_rules, RefusalByMessageNumber) {
  load_rules({amo_rule_bytes(0, {F(1)}), amo_rule_bytes(1, {F(1)}), amo_rule_bytes(437, {F(1)})});
  // All three rules fail here, and the message number decides the refusal: 0 gives none, 1 gives
  // -14 and 437 gives -437. ccl_check_rule still reports the failure of rule 0 as -1.
  EXPECT_EQ(ccl_rule_refusal(0), 0);
  EXPECT_EQ(ccl_rule_refusal(1), -14);
  EXPECT_EQ(ccl_rule_refusal(2), -437);
  EXPECT_EQ(ccl_check_rule(0), -1);
  // An index beyond the loaded rules counts as a rule that holds.
  EXPECT_EQ(ccl_check_rule(255), 0);
  EXPECT_EQ(ccl_check_rule(1000), 0);
  ccl_flag_set(1);
  EXPECT_EQ(ccl_rule_refusal(2), 0);
}

TEST_F(ccl_flags_rules, RulesKeepTheirResultsAcrossAReload) {
  load_rules({amo_rule_bytes(0, {F(3)})});
  ccl_flag_set(3);
  amo_definition_content other;
  other.rules = {amo_rule_bytes(0, {'~', F(3)})};
  write_definitions(other);
  ccl_reload_definitions();
  ASSERT_TRUE(ccl_definitions_loaded);
  // The reloaded rule is !f3 and flag 3 is set, so a fresh evaluation would be false; true means
  // the earlier result was kept.
  EXPECT_TRUE(holds(0));
}

TEST_F(ccl_flags_rules, MenuItemStateReportsOnlyChanges) {
  load_rules({amo_rule_bytes(0, {F(7)})});
  static int window;
  // Starts as enabled while flag 7 is clear, so the first query for item 0 reports a change to 0,
  // the second reports none, and setting the flag brings a change to 1.
  static unsigned char last_enabled = 1;
  ccl_host.window_slot_item = [](int, int item, ccl_slot_item_ref& out) {
    out.window = item == 0 ? &window : nullptr;
    out.last_enabled = &last_enabled;
    out.rule = 0;
    return true;
  };
  unsigned char enabled = 9;
  EXPECT_EQ(ccl_menu_item_state(1, 1, &enabled), nullptr);
  EXPECT_EQ(enabled, 9);
  EXPECT_EQ(ccl_menu_item_state(1, 0, &enabled), &window);
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(ccl_menu_item_state(1, 0, &enabled), nullptr);
  ccl_flag_set(7);
  EXPECT_EQ(ccl_menu_item_state(1, 0, &enabled), &window);
  EXPECT_EQ(enabled, 1);
}

}  // namespace
