#include "shell/dialog_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "graphics/graphics.h"
#include "textout/textout.h"

namespace {

using platform::Rect;
using platform::rect_of_size;

bool known_value(const dialog_argument& a) {
  return a.kind == dialog_value_kind::integer || a.kind == dialog_value_kind::character;
}

// The leading control characters of a choice's text.
std::string enable_bytes(const dialog_choice& c) {
  std::size_t n = 0;
  while (n < c.text.size() && c.text[n] >= 1 && c.text[n] <= 31) ++n;
  return c.text.substr(0, n);
}

struct field_shape {
  int width, advance;  // in average character widths
  std::string text;
};

field_shape field_of(const dialog_argument& a, const dialog_metrics& m) {
  char text[32];
  switch (a.kind) {
    case dialog_value_kind::real: return {14, 15, dialog_real_text(a.real)};
    case dialog_value_kind::text: {
      int w = a.text_width;
      if (w < 14) w = 14;
      if (w >= 260) w = 60;
      return {w, w + 1, a.text};
    }
    case dialog_value_kind::character:
      std::snprintf(text, sizeof text, "%5d", static_cast<int>(static_cast<signed char>(a.integer)));
      return {7, 8, text};
    case dialog_value_kind::integer: break;
  }
  if (std::abs(static_cast<long>(a.integer)) > 9999) {
    std::snprintf(text, sizeof text, "%*d", m.wide_digits, a.integer);
    return {m.wide_width, m.wide_width + 1, text};
  }
  std::snprintf(text, sizeof text, "%5d", a.integer);
  return {7, 8, text};
}

// The walk over the rows: where the next control goes and how far the dialog reaches.
struct cursor {
  int x = 10, y = 0;
  int widest = 0;
  bool mid_row = false;
  int group_top = 0;
};

}  // namespace

int dialog_choice_value(const dialog_choice& c, int position) {
  if (!c.has_text) return position;
  return std::atoi(c.text.c_str() + enable_bytes(c).size());
}

std::string dialog_real_text(double v) {
  std::string text = format_number(v, 0, 0);
  const auto first = text.find_first_not_of(' ');
  text = first == std::string::npos ? std::string() : text.substr(first);
  char* end = nullptr;
  const double back = std::strtod(text.c_str(), &end);
  if (end != text.c_str() && back == v) return text;
  return format_number(v, 2, 4);
}

bool dialog_radio_group(const dialog_argument& a) {
  return a.list_kind == 2 && known_value(a) && a.choices.size() < 10;
}

int dialog_radio_columns(int m, int widest, int screen_width) {
  const int third = screen_width / 3;
  switch (m) {
    case 4: return 4 * widest < third ? 0 : 2;
    case 5: return 5 * widest < third ? 0 : 3;
    case 6:
    case 9: return 3;
    case 7: return 4 * widest < third ? 4 : 3;
    case 8: return 4 * widest < third ? 4 : 2;
    default: return 0;
  }
}

int dialog_first_shown(const dialog_argument& a) {
  return a.choices.size() >= 2 && !a.choices[0].shown.empty() && a.choices[0].shown[0] == '@' ? 1 : 0;
}

void settle_dialog_choices(std::vector<dialog_argument>& args) {
  for (dialog_argument& a : args) a.disabled = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    dialog_argument& a = args[i];
    if (a.ends_dialog) break;
    a.current = -1;
    if (a.list_kind < 2 || a.choices.empty()) continue;
    a.current = 0;
    if (!known_value(a) || a.disabled) continue;
    for (std::size_t k = 0; k < a.choices.size(); ++k) {
      if (dialog_choice_value(a.choices[k], static_cast<int>(k)) == a.integer) {
        a.current = static_cast<int>(k);
        break;
      }
    }
    const std::string bytes = enable_bytes(a.choices[static_cast<std::size_t>(a.current)]);
    if (bytes.size() < 2) continue;
    for (std::size_t later = i + 1; later < args.size(); ++later) {
      if (bytes.find(static_cast<char>(later), 1) == std::string::npos) args[later].disabled = true;
    }
  }
}

dialog_layout layout_dialog(const std::vector<dialog_argument>& args, const dialog_texts& texts,
                            const dialog_metrics& m) {
  dialog_layout out;
  const int acw = m.char_width, h = m.char_height, q = h / 4;
  cursor c;
  c.y = 4 * h / 5;
  auto add = [&](dialog_control_kind kind, int id, int argument, Rect r, std::string text,
                 bool disabled) -> dialog_control& {
    dialog_control& d = out.controls.emplace_back();
    d.kind = kind;
    d.id = id;
    d.argument = argument;
    d.rect = r;
    d.text = std::move(text);
    d.disabled = disabled;
    return d;
  };
  // A label at the cursor; a row-ending one starts the next row `step` lower.
  auto label = [&](const std::string& raw, int id, int argument, int dy, int gap, int step, bool off) {
    std::string text = raw;
    const bool ends_row = clean_label_text(text) > 0;
    const int e = m.extent(text);
    add(dialog_control_kind::label, id, argument, rect_of_size(c.x, c.y + dy, e, h), text, off);
    c.widest = std::max(c.widest, c.x + e + gap);
    if (ends_row) {
      c.x = 10;
      c.y += step + (c.mid_row ? 2 : 0);
      c.mid_row = false;
    } else {
      c.x += e + gap;
    }
  };
  for (std::size_t n = 0; n < args.size(); ++n) {
    const dialog_argument& a = args[n];
    if (a.ends_dialog) break;
    const int i = static_cast<int>(n);
    if (a.list_kind >= 2 && dialog_radio_group(a)) {
      // A group begins a row, or sits beside the group that began this one.
      const int left = c.x == 10 ? 10 : c.x + 10;
      const bool starts_row = c.x == 10;
      if (starts_row) c.group_top = c.y;
      else c.y = c.group_top;
      c.x = left;
      std::string caption = a.label_before.value_or("");
      clean_label_text(caption);
      add(dialog_control_kind::group_box, dialog_id_group + i, i, {}, caption, a.disabled);
      const std::size_t box_index = out.controls.size() - 1;
      const int box_top = c.y;
      int right = left + (caption.empty() ? 0 : m.extent(caption)) + 4 * acw;
      c.y += 5 * q;
      int rows = 1;
      const int first = dialog_first_shown(a);
      std::vector<std::string> labels;
      std::vector<bool> ends_line;
      int widest_label = 0, line_enders = 0;
      for (std::size_t k = static_cast<std::size_t>(first); k < a.choices.size(); ++k) {
        std::string text = a.choices[k].shown + (a.choices[k].extra.empty() ? "" : " " + a.choices[k].extra);
        const bool ends = clean_label_text(text) > 0;
        line_enders += ends ? 1 : 0;
        widest_label = std::max(widest_label, m.extent(text));
        labels.push_back(text);
        ends_line.push_back(ends);
      }
      for (std::size_t s = 0; s < labels.size(); ++s) {
        const int k = first + static_cast<int>(s);
        const int e = m.extent(labels[s]);
        dialog_control& b = add(dialog_control_kind::radio, 100 * i + k, i, rect_of_size(c.x + 5, c.y, e + 4 * acw, h),
                                labels[s], a.disabled);
        b.checked = k == a.current;
        if (i == 0 && b.checked) out.focus_id = b.id;
        right = std::max(right, c.x + e + 6 * acw);
        if (ends_line[s]) {
          c.x = 10;
          c.y += 5 * q;
          ++rows;
        } else {
          // Two or more line ends make columns of equal width.
          c.x += (line_enders >= 2 ? widest_label : e) + 6 * acw;
        }
      }
      if (a.label_after) {
        std::string text = *a.label_after;
        const bool ends = clean_label_text(text) > 0;
        const int e = m.extent(text);
        add(dialog_control_kind::label, dialog_id_label_after + i, i, rect_of_size(c.x, c.y, e, h), text, a.disabled);
        right = std::max(right, c.x + e + 2);
        if (ends) {
          c.x = 10;
          c.y += 5 * q;
          ++rows;
        } else {
          c.x += e + 2;
        }
      }
      if (c.x != 10) ++rows;
      out.controls[box_index].rect = rect_of_size(left, box_top, right - left + 10 - 2 * acw, rows * 5 * q + q);
      if (starts_row) {
        if (c.x != 10) {
          c.y -= 3;
          c.x = right + 10;
          c.mid_row = true;
        } else {
          c.y += 3 * q;
          c.mid_row = false;
        }
      }
      c.widest = std::max(c.widest, right);
      if (i == 0 && out.focus_id < 0 && a.choices.size() > static_cast<std::size_t>(first))
        out.focus_id = 100 * i + first;
      continue;
    }
    if (a.label_before) label(*a.label_before, dialog_id_group + i, i, 3, 2 * acw, 6 * q, a.disabled);
    if (a.list_kind >= 2 && !a.choices.empty()) {
      dialog_control& list = add(dialog_control_kind::drop_down, 100 * i, i, {}, "", a.disabled);
      int widest_item = 0;
      for (std::size_t k = static_cast<std::size_t>(dialog_first_shown(a)); k < a.choices.size(); ++k) {
        std::string text = " " + a.choices[k].shown.substr(0, a.choices[k].shown.find('\n'));
        widest_item = std::max(widest_item, m.extent(text));
        if (static_cast<int>(k) == a.current) list.selected = static_cast<int>(list.items.size());
        list.items.emplace_back(text, dialog_choice_value(a.choices[k], static_cast<int>(k)));
      }
      const int width = m.scroll_width + 2 * acw + widest_item;
      list.rect = rect_of_size(c.x, c.y, width, 10 * h);
      c.x += width + acw;
    } else {
      const field_shape f = field_of(a, m);
      add(dialog_control_kind::field, 100 * i, i, rect_of_size(c.x, c.y, f.width * acw, h + 2 * m.edge), f.text,
          a.disabled);
      c.x += f.advance * acw;
    }
    if (i == 0) out.focus_id = 100 * i;
    c.widest = std::max(c.widest, c.x);
    if (a.label_after) label(*a.label_after, dialog_id_label_after + i, i, 3, 2 * acw, 8 * q, a.disabled);
  }
  if (c.x != 10) c.y += 6 * q;
  // The least width comes first: extra buttons centred on a narrower dialog would start
  // left of it.
  int width = c.widest < 36 * acw ? 36 * acw + 2 : c.widest;
  out.extra = parse_extra_buttons(texts.extra_buttons);
  platform::Rect extra[2];
  if (place_extra_buttons(out.extra, m.extent, q, c.y, width, extra)) {
    for (int b = 0; b < 2; ++b) {
      if (out.extra.present[b])
        add(dialog_control_kind::button, dialog_id_extra1 + b, -1, extra[b], out.extra.label[b], false);
    }
    c.y += 8 * q;
  }
  c.y += h / 2;
  const int x0 = (width - 36 * acw) / 2;
  add(dialog_control_kind::default_button, dialog_id_ok, -1, rect_of_size(x0, c.y, 12 * acw, 7 * q), texts.ok, false);
  add(dialog_control_kind::button, dialog_id_cancel, -1, rect_of_size(x0 + 12 * acw + 12, c.y, 12 * acw, 7 * q),
      texts.cancel, false);
  add(dialog_control_kind::button, dialog_id_help, -1, rect_of_size(x0 + 24 * acw + 24, c.y, 12 * acw, 7 * q),
      texts.help, false);
  out.client_width = width + 24;
  out.client_height = c.y + 7 * q + 10;
  if (out.focus_id < 0) out.focus_id = dialog_id_ok;
  return out;
}
