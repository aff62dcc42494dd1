#include "shell/dialog_focus.h"

#include <algorithm>

namespace {

int argument_of(int id) { return id < dialog_id_ok ? id / 100 : -1; }

bool usable(const dialog_focus_state& s, int a) {
  return s.controls[static_cast<std::size_t>(a)] >= 0 && s.enabled[static_cast<std::size_t>(a)];
}

int last_with_control(const dialog_focus_state& s) {
  for (int a = static_cast<int>(s.controls.size()) - 1; a >= 0; --a) {
    if (s.controls[static_cast<std::size_t>(a)] >= 0) return a;
  }
  return -1;
}

// The nearest usable argument from `from` on in direction step, its control's id or -1.
int find_argument(const dialog_focus_state& s, int from, int step) {
  for (int a = from; a >= 0 && a < static_cast<int>(s.controls.size()); a += step) {
    if (usable(s, a)) return s.controls[static_cast<std::size_t>(a)];
  }
  return -1;
}

int extra_or_ok(const dialog_focus_state& s) { return s.extra[0] ? dialog_id_extra1 : dialog_id_ok; }

}  // namespace

int dialog_next_focus(const dialog_focus_state& s, int id, bool forward) {
  const int count = static_cast<int>(s.controls.size());
  const int last = last_with_control(s);
  if (forward) {
    if (id == dialog_id_ok) return dialog_id_cancel;
    if (id == dialog_id_cancel) return dialog_id_help;
    if (id == dialog_id_extra1) return s.extra[1] ? dialog_id_extra2 : dialog_id_ok;
    if (id == dialog_id_extra2) return dialog_id_ok;
    const int a = argument_of(id);
    if (id != dialog_id_help && (last < 0 || a == last)) return extra_or_ok(s);
    const int next = find_argument(s, id == dialog_id_help ? 0 : a + 1, 1);
    return next >= 0 ? next : extra_or_ok(s);
  }
  int found = -1;
  if (id == dialog_id_help) return dialog_id_cancel;
  if (id == dialog_id_cancel) return dialog_id_ok;
  if (id == dialog_id_extra2) {
    if (s.extra[0]) return dialog_id_extra1;
    found = last >= 0 ? s.controls[static_cast<std::size_t>(last)] : -1;
  } else if (id == dialog_id_ok) {
    if (s.extra[1]) return dialog_id_extra2;
    if (s.extra[0]) return dialog_id_extra1;
    found = find_argument(s, count - 1, -1);
  } else if (id == dialog_id_extra1) {
    found = find_argument(s, count - 1, -1);
  } else if (argument_of(id) > 0) {
    found = find_argument(s, argument_of(id) - 1, -1);
  }
  return found >= 0 ? found : dialog_id_help;
}

dialog_focus_state dialog_focus_of(const dialog_layout& layout, const std::vector<dialog_argument>& args,
                                   const std::function<bool(int id)>& checked) {
  dialog_focus_state s;
  for (const dialog_argument& a : args) {
    s.controls.push_back(-1);
    s.enabled.push_back(!a.disabled);
  }
  for (const dialog_control& c : layout.controls) {
    if (c.id == dialog_id_extra1) s.extra[0] = true;
    if (c.id == dialog_id_extra2) s.extra[1] = true;
    if (c.argument < 0 || c.id >= dialog_id_group || c.argument >= static_cast<int>(args.size())) continue;
    int& slot = s.controls[static_cast<std::size_t>(c.argument)];
    if (slot < 0 || (c.kind == dialog_control_kind::radio && checked(c.id))) slot = c.id;
  }
  return s;
}

int dialog_radio_neighbour(const dialog_layout& layout, const dialog_control& c, bool forward) {
  std::vector<int> group;
  for (const dialog_control& r : layout.controls) {
    if (r.kind == dialog_control_kind::radio && r.argument == c.argument) group.push_back(r.id);
  }
  const auto at = std::find(group.begin(), group.end(), c.id) - group.begin();
  const int n = static_cast<int>(group.size());
  return group[static_cast<std::size_t>((at + (forward ? 1 : n - 1)) % n)];
}
