#include "lensentry/asphere_kinds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_support.h"
#include "lensentry/lens_entry.h"

namespace {

enum command_number : int {
  cmd_asp = 938,
  cmd_as = 939,
  cmd_asa = 940,
  cmd_asd = 943,
  cmd_cns = 944,
  cmd_cny = 945,
  cmd_cnx = 946
};

constexpr int msg_coefficient_names = -594;
constexpr int max_terms = 32767;

std::string formatted(const char* format, int n) {
  char text[32];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// The largest order m whose x-y terms, m (m + 3) / 2 of them, number at most count - 1.
int xy_order(int count) { return int(std::floor((std::sqrt(8.0 * (count - 1) + 9.0) - 3.0) / 2.0)); }

int standard_set_number(const asphere_record& a) {
  const int n = a.nominal_count, s = a.base_kind;
  if (n <= 0) return 0;
  int m = 0;
  switch (s) {
    case 0: m = 6; break;
    case 1: m = 2 * a.working_count - 2; break;
    case 3: m = n + 2; break;
    case 10:
    case 12: m = n - 1; break;
    default: break;
  }
  return 1000 * s + m;
}

// Kinds 6 and 9 cycle through four names per order from their first named coefficient on.
std::string cycled_name(int p) {
  static const char* const names[] = {"ASC%d", "ASD%d", "ASA%d", "ASB%d"};
  return formatted(names[p % 4], 3 + p / 2);
}

// The named values of the cone kinds: CNS, CNY and CNX are coefficients 0, 2 and 1.
int cone_index(const asphere_record& a, int command) {
  if (a.asphere_kind == asphere_symmetric_cone) return command == cmd_cns && a.nominal_count >= 1 ? 0 : -1;
  if (a.asphere_kind != asphere_asymmetric_cone || a.nominal_count < 3) return -1;
  return command == cmd_cns ? 0 : command == cmd_cny ? 2 : 1;
}

// The coefficient a typed name stands for: the index the writer gives that name.
int named_index(const asphere_record& a, int command, int number) {
  static const char* const prefixes[] = {"AS%d", "ASA%d", "ASB%d", "ASC%d", "ASD%d"};
  const std::string name = formatted(prefixes[command - cmd_as], number);
  for (int i = 0; i < a.nominal_count; ++i)
    if (asphere_coefficient_name(a, i) == name) return i;
  return -1;
}

// A coefficient name the surface's asphere does not take refuses the row, naming the names it
// does take when it has any; status_prepared.
int refuse_unknown_coefficient(const asphere_record* a) {
  const std::string first = a && a->nominal_count > 0 ? asphere_coefficient_name(*a, 0) : std::string();
  const std::string last =
      a && a->nominal_count > 0 ? asphere_coefficient_name(*a, a->nominal_count - 1) : std::string();
  const char* word = a ? asphere_kind_word(a->asphere_kind) : nullptr;
  if (word && !first.empty() && !last.empty())
    sink::msg_format(msg_coefficient_names, {word, first.c_str(), last.c_str()});
  else sink::msg_format(msg_no_such_coefficient, {});
  return status_prepared;
}

int create(int s) {
  const int kind = argument_int(0), number = argument_int(1);
  const bool known = (kind >= 1 && kind <= 13) || kind == asphere_special;
  if (!known) return refuse_outside(kind, 1, 13);
  // Counts beyond what a record holds are refused before anything is made.
  if (const int refused = refuse_outside(number, 0, kind == asphere_special ? 12999 : 2 * max_terms - 2))
    return refused;
  if (const int refused = refuse_outside(asphere_terms_for_number(kind, number), -1, max_terms)) return refused;
  if (const int status = alloc_surface_asphere(s, kind, number)) return status;
  if (!flag(flag_lens_echo_off)) {
    if (kind == asphere_special) sink::print_formatted("ASP %d  %d\n", kind, number);
    else sink::print_formatted("ASP %s  %d\n", asphere_kind_word(kind), number);
  }
  return 0;
}

}  // namespace

const char* asphere_kind_word(int kind) {
  static const char* const words[] = {"ASR", "ASX", "ISR", "TRX", "TRY", "BIC", "AAS",
                                      "CNR", "CNX", "ZSR", "ZSX", "ARA", "AXA"};
  return kind >= 1 && kind <= 13 ? words[kind - 1] : nullptr;
}

int asphere_size_number(const asphere_record& a) {
  const int n = a.nominal_count;
  switch (a.asphere_kind) {
    case asphere_symmetric_general: return 2 * a.working_count - 2;
    case asphere_asymmetric_general:
    case asphere_absolute_asymmetric: return xy_order(a.working_count);
    case asphere_iso_symmetric: return n + 2;
    case asphere_iso_x_toric:
    case asphere_iso_y_toric: return n > 0 ? n + 2 : 0;
    case asphere_biconic: return n > 0 ? (n - 4) / 2 + 4 : 0;
    case asphere_anamorphic: return n > 0 ? (n + 2) / 2 : 0;
    case asphere_symmetric_cone: return n > 1 ? n + 1 : 0;
    case asphere_asymmetric_cone: return n > 0 ? (n - 7) / 2 + 4 : 0;
    case asphere_special: return standard_set_number(a);
    default: return n - 1;
  }
}

int asphere_terms_for_number(int kind, int number) {
  const long m = std::max(number, 0);
  switch (kind) {
    case asphere_asymmetric_general:
    case asphere_absolute_asymmetric: return int(std::min<long>(m * (m + 3) / 2 + 1, max_terms + 1L));
    case asphere_iso_x_toric:
    case asphere_iso_y_toric: return std::max(number - 2, 0);
    case asphere_biconic: return std::max(2 * number - 4, 0);
    case asphere_anamorphic: return number <= 1 ? std::max(number, 0) : 2 * number - 2;
    case asphere_asymmetric_cone: return std::max(2 * number - 1, 3);
    case asphere_zernike_asymmetric: return std::max(number + 1, 0);
    default: return -1;
  }
}

std::string asphere_coefficient_name(const asphere_record& a, int i) {
  switch (a.asphere_kind) {
    case asphere_iso_symmetric: return formatted("ASA%d", i + 3);
    case asphere_iso_x_toric: return formatted(i % 2 == 0 ? "ASC%d" : "ASA%d", i + 3);
    case asphere_iso_y_toric: return formatted(i % 2 == 0 ? "ASD%d" : "ASB%d", i + 3);
    case asphere_biconic: return cycled_name(i);
    case asphere_asymmetric_cone: return i >= 3 ? cycled_name(i - 3) : std::string();
    case asphere_symmetric_cone: return i >= 1 ? formatted("ASA%d", i + 2) : std::string();
    case asphere_special:
      if (a.base_kind == 3) return formatted("ASA%d", i + 3);
      if (a.base_kind == 1 || a.base_kind == 10 || a.base_kind == 12) return formatted("AS%d", i);
      return {};
    default: return formatted("AS%d", i);
  }
}

int asphere_row_command() {
  const int s = current_surface;
  if (s < 1) {
    sink::msg_format(msg_not_on_object_surface, {s});
    return status_prepared;
  }
  int status = 0;
  {
    quiet_when_generated quiet;
    if (ccl_command == cmd_asp) {
      status = create(s);
    } else {
      asphere_record* a = surface_at(s).asphere_record;
      const bool cone = ccl_command >= cmd_cns;
      const int i = !a ? -1 : cone ? cone_index(*a, ccl_command) : named_index(*a, ccl_command, argument_int(0));
      if (i < 0) return refuse_unknown_coefficient(a);
      const double v = argument_double(cone ? 0 : 1);
      a->nominal[i] = v;
      a->changed = 1;
      if (!flag(flag_lens_echo_off)) {
        std::string name = cone ? command_name_short(ccl_command) : asphere_coefficient_name(*a, i);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        sink::print_formatted("%s  ", name.c_str());
        print_real_line(v);
      }
    }
  }
  return status == 0 ? setup_unless_command_typed() : status;
}
