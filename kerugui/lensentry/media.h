// The medium commands, for the surface-data built-in that dispatches them.
#pragma once

#include <string>

// The status of a glass row refused for its unknown name (the surface keeps its medium).
constexpr int status_glass_not_found = -701;

int glass_command();
int model_glass_command();
// AIR, AIF, RFL and RFH on the current surface: the medium of the kind under the name, and its echo.
int medium_word_command(int kind, const char* name);
// The glass-table entry of a table or model medium of that name, or -1.
int find_table_entry(const char* name);
// The catalog glass nearest to the surface's table or model medium (catalog -1: all), its
// name blank-padded to 10 characters; empty when none is near.
std::string nearest_catalog_glass(int surface, int catalog);
// Replaces the surface's table or model medium by the nearest catalog glass after the
// user's consent; catalog below 0 asks which catalog, the catalog count means all.
void fix_surface_glass(int surface, int catalog);
