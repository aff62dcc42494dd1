#include "ccl/ccl_flags.h"

#include "ccl/amo_access.h"
#include "ccl/definitions.h"
#include "ccl/pcode_eval.h"
#include "ccl/runtime_host.h"

std::array<unsigned char, 13> ccl_flags{};
unsigned char ccl_menus_stale = 0;

namespace {

constexpr unsigned char rule_not = '~';
constexpr unsigned char rule_group = '|';
constexpr unsigned char rule_and = 'y';
constexpr int max_group_depth = 64;

// One rule's expression between pos and end; bytes beyond the block read as 0, which ends
// every expression, so a damaged rule cannot read outside the block.
class rule_reader {
 public:
  rule_reader(const unsigned char* pos, const unsigned char* end) : pos_(pos), end_(end) {}

  // skip: the value cannot change the result, so no flag is tested.
  int expression(int minimum_rank, bool skip, int depth) {
    int left = operand(skip, depth);
    for (int rank = ccl_operator_rank(peek()); rank > minimum_rank; rank = ccl_operator_rank(peek())) {
      const bool is_and = next() == rule_and;
      if (is_and ? left == 1 : left == 0) {
        left = expression(rank, skip, depth);
      } else {
        expression(rank, true, depth);
      }
    }
    return left;
  }

 private:
  unsigned char peek() const { return pos_ < end_ ? *pos_ : 0; }
  unsigned char next() { return pos_ < end_ ? *pos_++ : 0; }

  int operand(bool skip, int depth) {
    const bool negate = peek() == rule_not;
    if (negate) next();
    int value = 0;
    if (peek() == rule_group) {
      next();
      value = depth < max_group_depth ? expression(0, skip, depth + 1) : 0;
      next();
    } else {
      const int k = next();
      value = !skip && k >= 1 && k <= ccl_flag_count ? ccl_flag_test(k - 1) : 0;
    }
    return negate ? !value : value;
  }

  const unsigned char* pos_;
  const unsigned char* end_;
};

unsigned char* rule_record(int n) {
  if (n < 0 || n >= ccl_rule_count) return nullptr;
  return ccl_rules.data() + amo_get_i16le(ccl_rules.data() + 2 * n);
}

}  // namespace

int ccl_flag_test(int n) {
  if (n < 0 || n >= ccl_flag_count) return 0;
  return (ccl_flags[n / 8] >> (n % 8)) & 1;
}

void ccl_eval_all_rules() {
  const unsigned char* end = ccl_rules.data() + ccl_rules.size();
  for (int n = 0; n < ccl_rule_count; ++n) {
    unsigned char* rule = rule_record(n);
    rule_reader reader(rule + 3, end);
    rule[0] = static_cast<unsigned char>(reader.expression(0, false, 0));
  }
  ccl_menus_stale = 1;
}

void ccl_flag_set(int n) {
  if (n < 0 || n >= ccl_flag_count || ccl_flag_test(n)) return;
  ccl_flags[n / 8] |= static_cast<unsigned char>(1 << (n % 8));
  ccl_eval_all_rules();
}

void ccl_flag_clear(int n) {
  if (n < 0 || n >= ccl_flag_count || !ccl_flag_test(n)) return;
  ccl_flags[n / 8] &= static_cast<unsigned char>(~(1 << (n % 8)));
  ccl_eval_all_rules();
}

int ccl_check_rule(int n) {
  if (n >= ccl_no_rule) return 0;
  const unsigned char* rule = rule_record(n);
  return rule && rule[0] == 0 ? -1 : 0;
}

int ccl_rule_refusal(int n) {
  if (ccl_check_rule(n) == 0) return 0;
  const unsigned char* rule = rule_record(n);
  const int m = rule[1] * 64 + rule[2] - 65;
  if (m == 1) return -14;
  return m > 1 ? -m : 0;
}

void* ccl_menu_item_state(int slot, int item, unsigned char* enabled) {
  ccl_slot_item_ref ref;
  if (!ccl_host.window_slot_item || !ccl_host.window_slot_item(slot, item, ref) || !ref.window) return nullptr;
  const unsigned char state = ccl_check_rule(ref.rule) == 0 ? 1 : 0;
  *enabled = state;
  if (ref.last_enabled && *ref.last_enabled == state) return nullptr;
  if (ref.last_enabled) *ref.last_enabled = state;
  return ref.window;
}

void ccl_reset_flags() {
  ccl_flags.fill(0);
  ccl_menus_stale = 0;
}
