#pragma once
// The glass catalog built-ins: listing and looking up catalog glasses, editing the
// private catalog, and the short glass texts other parts of the program show.
// Arguments come as the run time's argument array, argument 1 first.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using glass_cmd_arg = std::variant<int, double, std::string>;
using glass_cmd_args = std::vector<glass_cmd_arg>;

// Built-in 178: 1 mode (0 names, 1 data of a range, 2 one glass), 2 catalog, 3 first
// glass (from 1), 4 last glass, 5 glass name.
int glass_catalog_cmd(const glass_cmd_args& args);
// Built-in 180: 1 mode (0 add or replace, 1 delete), 2 formula kind, 3 dn/dT kind,
// 4 name, 5-13 formula values a1-a9, 14 expansion coefficient, 15-20 dn/dT t1-t6.
int private_glass_cmd(const glass_cmd_args& args);
// Built-in 181: the same edit with the arguments 1 mode, 2 name, 3 formula kind, 4-12
// a1-a9, 13 expansion coefficient, 14 dn/dT kind, 15-20 t1-t6.
int private_glass_cmd_window(const glass_cmd_args& args);
// Built-in 181's arguments in built-in 180's order.
glass_cmd_args private_glass_window_order(const glass_cmd_args& args);

void glass_description(int32_t glass, int32_t catalog);
void print_glass_notice(const std::string& name, int32_t number);
