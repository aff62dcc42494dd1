#include "lens/preference_effects.h"

#include <cstring>

namespace {

void no_switch(int, int, int) {}
void no_titles(const char*, const char*) {}
void no_recent(const char*, int) {}
char point_separator() { return '.'; }
void no_layout_set(const std::int32_t*) {}
void empty_layout(std::int32_t* values) { std::memset(values, 0, 6 * sizeof(std::int32_t)); }
void no_colour_cycle(const std::int32_t*) {}
void no_pen_width(std::int32_t) {}
int no_spot_store(std::int32_t) { return 0; }

constexpr preference_effect_table no_effects = {no_switch,       no_titles,     no_recent,
                                                point_separator, no_layout_set, empty_layout,
                                                no_colour_cycle, no_pen_width,  no_spot_store};

}  // namespace

preference_effect_table preference_effects = no_effects;

void reset_preference_effects() { preference_effects = no_effects; }
