#pragma once
// The test-glass list: the radii of the optical shop's test glasses, each kept as the
// radius times 10000 rounded to the nearest integer.

#include <cstdint>
#include <string>
#include <vector>

extern std::vector<int32_t> test_glass_radii;
extern int32_t test_glass_count;

// 0; -477 when the file cannot be opened; -478 when the count line or a radius line
// holds no number; -10 when memory runs out. A name without a folder is looked up in
// the public folder's bin/lmo.
int read_test_glass_file(const std::string& file_name);
void reset_test_glass_list();
