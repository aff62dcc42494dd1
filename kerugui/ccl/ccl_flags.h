#pragma once
// Program-state flags and the availability rules evaluated over them. Every real change
// of a flag evaluates all rules at once, so checking a rule is one byte read.

#include <array>

constexpr int ccl_flag_count = 104;
constexpr int ccl_no_rule = 255;

extern std::array<unsigned char, 13> ccl_flags;
extern unsigned char ccl_menus_stale;

int ccl_flag_test(int n);
void ccl_flag_set(int n);
void ccl_flag_clear(int n);
void ccl_eval_all_rules();
int ccl_check_rule(int n);
// The status a false rule refuses a call with: 0 (greys only), -14, or minus its message.
int ccl_rule_refusal(int n);
void* ccl_menu_item_state(int slot, int item, unsigned char* enabled);
void ccl_reset_flags();
