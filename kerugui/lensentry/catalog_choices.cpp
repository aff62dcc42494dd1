// The choice lists of the loaded glass catalogs that the glass questions offer: each catalog
// by its name, valued by its number counted from 0, and for the nearest-glass questions "all
// catalogs" after them, valued by the number of catalogs.

#include <string>
#include <vector>

#include "base/base.h"
#include "ccl/ccl.h"
#include "lens/lens.h"
#include "lensentry/entry_builtins.h"

namespace {

constexpr int descriptor_catalog = 627, descriptor_nearest_glass = 351, descriptor_catalog_third = 1234;

// Texts of the items; the list points into them until the next fill.
std::vector<std::string> item_names, item_values;

void add_item(const std::string& name, int value) {
  item_names.push_back(name);
  item_values.push_back(std::to_string(value));
}

int fill(int descriptor, bool with_all) {
  item_names.clear();
  item_values.clear();
  for (int j = 0; j < num_glass_catalogs && j < static_cast<int>(glass_catalog_names.size()); ++j)
    add_item(glass_catalog_names[j], j);
  if (with_all) add_item(sink::msg_text(msg_all_catalogs), num_glass_catalogs);
  ccl_list_count = 0;
  for (std::size_t k = 0; k < item_names.size() && ccl_list_count < ccl_list_capacity; ++k)
    ccl_list[ccl_list_count++] = {item_names[k].c_str(), item_values[k].c_str(), 0};
  ccl_value first{};
  first.type = ccl_type_int;
  first.value.i = 0;
  ccl_select_argument_choice(descriptor, first);
  return 0;
}

}  // namespace

int glass_catalog_list() { return fill(descriptor_catalog, false); }
int glass_catalog_list2() { return fill(descriptor_nearest_glass, true); }
int glass_catalog_list3() { return fill(descriptor_catalog_third, true); }
