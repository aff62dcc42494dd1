#pragma once
// The test-glass list: the radii of the optical shop's test glasses, each kept in
// test_glass_radii (lens-level data) as the radius times 10000 rounded to the nearest
// integer, in file order.

#include <string>

// 0; -477 when the file cannot be opened; -478 when the count line or a radius line
// holds no number; -10 when memory runs out. A name without a folder is looked up in
// the public folder's bin/lmo.
int read_test_glass_file(const char* file_name);
void reset_test_glass_list();
