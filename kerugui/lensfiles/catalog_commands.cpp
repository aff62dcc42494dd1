// The stock-lens catalog commands: the catalogs found as choices, and a catalog loaded by
// name.
#include <string>
#include <vector>

#include "ccl/ccl.h"
#include "base/base.h"
#include "lensfiles/file_choice.h"
#include "lensfiles/stock_lens_catalog.h"
#include "textout/textout.h"

namespace {

constexpr int msg_no_catalog = -440;
constexpr int msg_catalog_loaded = -438;
constexpr int catalog_descriptor = 311;
constexpr int most_catalogs = 40;

}  // namespace

int choose_lens_catalog_command() {
  std::vector<std::string> files;
  const std::string folder = std::string(public_directory.c_str()) + "/bin/lmo";
  if (choose_file_sorted("*.dat", nullptr, files, folder, most_catalogs, true, 0, 0) != 0 || files.empty()) {
    ccl_list_count = 0;
    return msg_no_catalog;
  }
  // The list points into these names until the next listing.
  static std::vector<std::string> names;
  names.clear();
  for (const auto& f : files) names.push_back(f.substr(0, f.rfind('.')));
  ccl_list_count = 0;
  for (const auto& n : names) ccl_list[ccl_list_count++] = {n.c_str(), n.c_str(), 0};
  for (const auto& n : names)
    if (n == lens_catalog.name) {
      ccl_value chosen;
      chosen.value.p = const_cast<char*>(n.c_str());
      ccl_select_argument_choice(catalog_descriptor, chosen);
    }
  return 0;
}

int catalog_lens_search_command() {
  const std::string name = text_of(builtin_argument(0));
  int status = open_lens_catalog(name);
  if (status == 0) sink::msg_box(msg_catalog_loaded, name.c_str());
  if (!lens_catalog.dialog_open) return status;
  // The open dialog lists the new catalog, or closes, inserting nothing, when there is
  // none to list.
  if (status == 0) status = show_catalog_lens_list();
  if (status != 0) {
    lens_catalog.selected = -1;
    request_level_action_109();
    return status;
  }
  reprint_catalog_dialog();
  return 0;
}
