#include "shell/status_bar.h"

#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Window.h"
#include "lens/lens.h"
#include "shell/program_hooks.h"
#include "shell/shell_windows.h"
#include "shell/status_texts.h"

platform::Window status_bar;

namespace {

constexpr int status_bar_id = 59393;
constexpr std::size_t cached_text_limit = 127;

status_text_cache cache;
bool metrics_known = false;
int gap = 2, extra = 0;

}  // namespace

bool status_text_cache::take(const std::array<std::string, status_bar_fields>& now) {
  bool changed = false;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::string text = now[k].substr(0, cached_text_limit);
    if (text == texts[k]) continue;
    texts[k] = text;
    changed = true;
  }
  return changed;
}

std::vector<int> status_part_edges(const std::array<std::string, status_bar_fields>& texts, int count,
                                   const std::function<int(const std::string&)>& width, int gap_between,
                                   int extra_width, int client_right, std::vector<std::string>& shown) {
  std::vector<int> edges;
  shown.clear();
  const int padding = 3 * gap_between;
  int right = 0;
  for (int k = 0; k < count && k < status_bar_fields; ++k) {
    const std::string& text = texts[static_cast<std::size_t>(k)];
    if (text.empty()) continue;
    right += width(text) + padding + extra_width + (edges.empty() ? 0 : gap_between);
    shown.push_back(text);
    if (right > client_right) {
      edges.push_back(-1);
      return edges;
    }
    edges.push_back(right);
  }
  if (edges.empty()) {
    edges.push_back(-1);
    shown.push_back("");
  }
  return edges;
}

bool update_status_bar(int count, const std::array<std::string, status_bar_fields>& texts) {
  if (!status_bar && main_window) status_bar = platform::create_status_bar(main_window, status_bar_id);
  if (!status_bar) return false;
  if (!cache.take(texts) && metrics_known) return false;
  if (!metrics_known) {
    gap = platform::status_borders(status_bar).between_parts;
    if (gap <= 0) gap = 2;
    const platform::Font font = platform::stock_font(platform::StockFont::gui);
    extra = font.text_width("X");
    metrics_known = true;
  }
  const platform::Font font = platform::stock_font(platform::StockFont::gui);
  std::vector<std::string> shown;
  const std::vector<int> edges = status_part_edges(
      cache.texts, count, [&font](const std::string& s) { return font.text_width(s); }, gap, extra,
      platform::client_rect(main_window).right, shown);
  platform::set_status_parts(status_bar, edges);
  for (std::size_t k = 0; k < shown.size(); ++k) platform::set_status_text(status_bar, static_cast<int>(k), shown[k]);
  return true;
}

std::vector<std::string> status_bar_texts() {
  std::vector<std::string> texts;
  if (!status_bar) return texts;
  const std::size_t parts = platform::status_parts(status_bar).size();
  for (std::size_t k = 0; k < parts; ++k) texts.push_back(platform::status_text(status_bar, static_cast<int>(k)));
  return texts;
}

void refresh_status_bar() {
  if (!program_hooks.status_bar_hook || !pref_bool(pref_show_status_bar)) return;
  char fields[status_field_count][status_text_size];
  const int count = program_hooks.status_bar_hook(fields);
  std::array<std::string, status_bar_fields> texts;
  for (int k = 0; k < status_bar_fields; ++k) texts[static_cast<std::size_t>(k)] = fields[k];
  update_status_bar(count, texts);
}

void reset_status_bar() {
  cache = {};
  metrics_known = false;
  if (status_bar) platform::destroy_window(status_bar);
  status_bar = platform::no_window;
}
