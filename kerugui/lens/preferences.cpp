#include "lens/preferences.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "base/base.h"
#include "lens/lens_constants.h"
#include "lens/lens_globals.h"
#include "lens/lens_items.h"
#include "ccl/ccl.h"
#include "lens/test_glass_list.h"
#include "lens/preference_effects.h"
#include "lens/surface_array.h"

namespace {

constexpr pref_descriptor R{pref_kind_real, 0, 0, 0};
constexpr pref_descriptor I{pref_kind_int, 0, 0, 0};
constexpr pref_descriptor S{pref_kind_byte, 0, 0, 0};
constexpr pref_descriptor real_array(int n) { return {pref_kind_real, std::int16_t(n), 0, 0}; }
constexpr pref_descriptor int_array(int n, int m = 0) { return {pref_kind_int, std::int16_t(n), std::int16_t(m), 0}; }
constexpr pref_descriptor text(int capacity) { return {pref_kind_byte, std::int16_t(capacity), 0, 0}; }

}  // namespace

pref_descriptor pref_descriptors[pref_count] = {
    R,
    R,
    real_array(3),
    real_array(3),
    R,
    R,
    I,
    I,
    I,
    I,  // 0-9
    I,
    I,
    I,
    I,
    I,
    int_array(41, 7),
    int_array(256),
    I,
    I,
    int_array(16),  // 10-19
    I,
    I,
    I,
    I,
    int_array(3),
    I,
    I,
    I,
    I,
    text(11),  // 20-29
    S,
    S,
    S,
    S,
    S,
    S,
    text(260),
    text(260),
    text(260),
    text(260),  // 30-39
    text(47),
    S,
    S,
    text(260),
    text(260),
    S,
    S,
    S,
    text(260),
    text(260),  // 40-49
    S,
    S,
    S,
    S,
    S,
    text(37),
    text(37),
    text(37),
    S,
    S,  // 50-59
    S,
    S,
    S,
    S,
    S,
    S,
    S,
    S,
    S,
    text(260),  // 60-69
    text(260),
    text(260),
    text(260),
    text(260),
    text(260),
    text(260),
    text(260),  // 70-76
    text(260),
    text(260),
    text(260),
    text(260),
    text(260),
    text(260),
    text(260),  // 77-83
    text(260),
    text(260),
    text(260),
    text(260),
    text(260),
    text(260),
    S,
    S,  // 84-91
    text(260),
    text(16),
    text(128),
    S,
    S,
    S,
    text(260),
    S,
    S,
    text(260),  // 92-101
    S,
    text(128),
    text(128),
    text(128),
    text(128),
    text(128),
    text(128),  // 102-108
    text(128),
    text(128),
    text(128),
    text(128),
    text(128),
    text(128),
    text(128),  // 109-115
    text(128),
    text(128),
    text(128),
    S,
    S,
    S,
    S,
    S,
    S,
    S,  // 116-125
    S,
    text(8),
    S,
    S,  // 126-129
};

namespace {

// Switch numbers handed to the shell; 0 for every switch not listed.
constexpr int switch_numbers[][2] = {
    {30, 5},   {31, 1},   {32, 2},   {33, 3},   {34, 4},   {46, 7},   {47, 6},   {51, 8},  {53, 10},
    {54, 11},  {59, 12},  {63, 13},  {64, 14},  {65, 15},  {66, 16},  {67, 17},  {68, 18}, {96, 19},
    {100, 20}, {102, 21}, {119, 22}, {120, 23}, {121, 24}, {122, 25}, {126, 26},
};

constexpr int store_limit = 32767;  // the largest 16-bit offset

bool valid_index(int index) { return index >= 0 && index < pref_count && pref_store; }

int element_count(const pref_descriptor& d) {
  if (d.dim1 == 0) return 1;
  return d.dim2 == 0 ? d.dim1 : d.dim1 * d.dim2;
}

// Element position of [i][j] in a numeric row, or -1 when it lies outside the row.
int element_position(const pref_descriptor& d, int i, int j) {
  if (d.dim1 == 0) return (i == 0 && j == 0) ? 0 : -1;
  if (d.dim2 == 0) return (i >= 0 && i < d.dim1 && j == 0) ? i : -1;
  if (i < 0 || i >= d.dim1 || j < 0 || j >= d.dim2) return -1;
  return i * d.dim2 + j;
}

template <typename T>
T* element(int index, int position) {
  return reinterpret_cast<T*>(pref_store + pref_descriptors[index].offset) + position;
}

int store_int(int index, std::int32_t value, int i, int j, bool resize) {
  if (!valid_index(index) || pref_descriptors[index].kind != pref_kind_int) return -1;
  const int position = element_position(pref_descriptors[index], i, j);
  if (position < 0) return -1;
  if ((index == pref_max_surfaces || index == pref_max_wavelengths) && lens_open) {
    pending_max_counts[index - pref_max_surfaces] = value;
    sink::msg_box(msg_next_start, {});
    return 0;
  }
  if (resize && index == pref_max_spd_rays && lens_open) {
    if (preference_effects.resize_spot_store(value) != 0) {
      sink::msg_format(msg_resize_failed, {value});
      return status_prepared;
    }
    pending_max_counts[2] = value;
  }
  if (resize && index == pref_matrix_sizes && lens_open) {
    if (resize_work_matrix(i, value) != 0) {
      sink::msg_format(msg_resize_failed, {value});
      return status_prepared;
    }
  }
  *element<std::int32_t>(index, position) = value;
  if (index == pref_graphics_pen_sequence) {
    preference_effects.gfx_set_colour_cycle(element<std::int32_t>(index, 0));
  } else if (index == pref_graphics_pen_width) {
    preference_effects.gfx_set_pen_width(value);
  }
  return 0;
}

// Shortest tail of a recent-file name shown in the menu: after the first "len\" (or
// "len/" on this platform's paths) when it occurs.
const char* recent_file_menu_text(const char* name) {
  for (const char* sep : {"len\\", "len/"}) {
    if (const char* p = std::strstr(name, sep)) return p + 4;
  }
  return name;
}

// A test-glass list named without an extension is a ".tgl" file.
std::string test_glass_file_name(const char* text) {
  std::string name = text;
  if (name.find('.') == std::string::npos) name += ".tgl";
  return name;
}

const char* file_title(const char* path) {
  const char* title = path;
  for (const char* p = path; *p; ++p) {
    if (*p == '/' || *p == '\\') title = p + 1;
  }
  return title;
}

void copy_into(char* dest, std::size_t capacity, const std::string& src) {
  const std::size_t n = src.size() < capacity - 1 ? src.size() : capacity - 1;
  std::memcpy(dest, src.data(), n);
  dest[n] = '\0';
}

void apply_text_side_effects(int index, const char* textv) {
  if (index == pref_lens_file) {
    if (*textv) {
      std::string title = std::string(lens_title) + " [" + file_title(textv) + "]";
      preference_effects.queue_window_titles(title.c_str(), nullptr);
      ccl_flag_set(flag_lens_file_named);
    } else {
      preference_effects.queue_window_titles(sink::msg_text(msg_no_lens_file_title), nullptr);
      ccl_flag_clear(flag_lens_file_named);
    }
  } else if (index >= pref_mru_file_1 && index <= pref_mru_file_20) {
    preference_effects.update_recent_file_menu(recent_file_menu_text(textv), index - pref_mru_file_1);
  } else if (index == pref_ccl_compiler_options) {
    ccl_app_variable& row = ccl_app_variables[item_ccl_compile_options];
    if (row.address && row.dim1 > 0) {
      copy_into(static_cast<char*>(row.address), row.dim1,
                std::string(textv) + " -D _KERU_RELEASE_PREFERENCE_ -D OPENGL_GRAPHICS");
    }
  }
}

}  // namespace

unsigned char* pref_store = nullptr;
std::int32_t pref_store_size = 0;

int pref_store_layout() {
  free_pref_store();
  int size = 0;
  for (int k = 0; k < pref_count; ++k) {
    pref_descriptor& d = pref_descriptors[k];
    int element_size = 1;
    if (d.kind == pref_kind_real) element_size = 8;
    if (d.kind == pref_kind_int) element_size = 4;
    size = (size + element_size - 1) / element_size * element_size;
    const int end = size + element_count(d) * element_size;
    if (end > store_limit) return -1;
    d.offset = static_cast<std::int16_t>(size);
    size = end;
  }
  pref_store = static_cast<unsigned char*>(std::calloc(size, 1));
  if (!pref_store) return -1;
  pref_store_size = size;
  return 0;
}

void free_pref_store() {
  std::free(pref_store);
  pref_store = nullptr;
  pref_store_size = 0;
}

bool pref_is_switch(int index) {
  return index >= 0 && index < pref_count && pref_descriptors[index].kind == pref_kind_byte &&
         pref_descriptors[index].dim1 == 0 && pref_descriptors[index].dim2 == 0;
}

bool pref_is_text(int index) {
  return index >= 0 && index < pref_count && pref_descriptors[index].kind == pref_kind_byte &&
         pref_descriptors[index].dim1 != 0;
}

std::int32_t pref_int(int index, int i, int j) {
  if (!valid_index(index) || pref_descriptors[index].kind != pref_kind_int) return 0;
  const int position = element_position(pref_descriptors[index], i, j);
  return position < 0 ? 0 : *element<std::int32_t>(index, position);
}

double pref_real(int index, int i, int j) {
  if (!valid_index(index) || pref_descriptors[index].kind != pref_kind_real) return 0;
  const int position = element_position(pref_descriptors[index], i, j);
  return position < 0 ? 0 : *element<double>(index, position);
}

byte_t pref_bool(int index) {
  if (!valid_index(index) || !pref_is_switch(index)) return 0;
  return *element<byte_t>(index, 0);
}

char* pref_string(int index, int i) {
  if (!valid_index(index) || !pref_is_text(index)) return nullptr;
  const pref_descriptor& d = pref_descriptors[index];
  if (d.dim2 == 0) return i == 0 ? element<char>(index, 0) : nullptr;
  if (i < 0 || i >= d.dim1) return nullptr;
  return element<char>(index, i * d.dim2);
}

int set_pref_int(int index, std::int32_t value, int i, int j) { return store_int(index, value, i, j, true); }

int set_pref_int_plain(int index, std::int32_t value, int i, int j) { return store_int(index, value, i, j, false); }

int set_pref_real(int index, double value, int i, int j) {
  if (!valid_index(index) || pref_descriptors[index].kind != pref_kind_real) return -1;
  const int position = element_position(pref_descriptors[index], i, j);
  if (position < 0) return -1;
  *element<double>(index, position) = value;
  return 0;
}

int pref_switch_number(int index) {
  for (const auto& entry : switch_numbers) {
    if (entry[0] == index) return entry[1];
  }
  return 0;
}

int set_pref_bool(int index, int value) {
  if (!valid_index(index) || !pref_is_switch(index)) return -1;
  const byte_t on = value != 0 ? 1 : 0;
  *element<byte_t>(index, 0) = on;
  if (index == pref_verbose_compiler_option) set_compiler_verbose(on);
  preference_effects.apply_switch_preference(index, pref_switch_number(index), on);
  return 0;
}

int set_pref_string(int index, const char* textv, int i) {
  if (!valid_index(index) || !pref_is_text(index) || !textv) return -1;
  const pref_descriptor& d = pref_descriptors[index];
  const int capacity = d.dim2 == 0 ? d.dim1 : d.dim2;
  if (d.dim2 == 0 ? i != 0 : (i < 0 || i >= d.dim1)) return -1;
  char* dest = pref_string(index, i);
  if (index == pref_test_glass_file) {
    const std::string name = test_glass_file_name(textv);
    if (static_cast<int>(name.size()) >= capacity) return -1;
    const int status = read_test_glass_file(name.c_str());
    if (status != 0) {
      sink::msg_format(status, {name.c_str()});
      read_test_glass_file(dest);
      return status_prepared;
    }
    copy_into(dest, capacity, name);
    return 0;
  }
  if (static_cast<int>(std::strlen(textv)) >= capacity) return -1;
  const std::string value = textv;  // the text may alias the destination
  copy_into(dest, capacity, value);
  apply_text_side_effects(index, dest);
  return 0;
}

int set_start_test_glass_file(const char* text) {
  const std::string name = test_glass_file_name(text);
  const pref_descriptor& d = pref_descriptors[pref_test_glass_file];
  if (!pref_store || static_cast<int>(name.size()) >= d.dim1) return -1;
  // The list the INI file names stays its setting even when it cannot be read now: the
  // program starts without test glasses and says why, and the file keeps the name.
  const int status = read_test_glass_file(name.c_str());
  if (status != 0) sink::msg_box(status, {name.c_str()});
  copy_into(pref_string(pref_test_glass_file), d.dim1, name);
  return status;
}

void* pref_arg_element() {
  const int index = argument_int(0);
  if (index < 0 || index >= pref_count || !pref_store) return nullptr;
  const pref_descriptor& d = pref_descriptors[index];
  if (d.kind == pref_kind_int || d.kind == pref_kind_real) {
    int position = 0;
    if (d.dim2 != 0) {
      position = element_position(d, argument_int(1), argument_int(2));
    } else if (d.dim1 != 0) {
      position = element_position(d, argument_int(3), 0);
    }
    if (position < 0) return nullptr;
    return d.kind == pref_kind_int ? static_cast<void*>(element<std::int32_t>(index, position))
                                   : static_cast<void*>(element<double>(index, position));
  }
  if (pref_is_text(index) && d.dim2 != 0) return pref_string(index, argument_int(3));
  return element<byte_t>(index, 0);
}

void* pref_value_address(int code, std::int32_t* kind) {
  auto kind_of = [](int index) -> std::int32_t {
    return pref_is_text(index) ? std::int32_t{pref_kind_text} : std::int32_t{pref_descriptors[index].kind};
  };
  if (code == pref_code_first_dimension || code == pref_code_second_dimension) {
    const int index = argument_int(0);
    if (index < 0 || index >= pref_count) return nullptr;
    const pref_descriptor& d = pref_descriptors[index];
    item_int_holder = (code == pref_code_first_dimension ? d.dim1 : d.dim2) - 1;
    if (kind) *kind = pref_kind_int;
    return &item_int_holder;
  }
  if (code == pref_code_argument_element) {
    void* address = pref_arg_element();
    if (address && kind) *kind = kind_of(argument_int(0));
    return address;
  }
  if (!valid_index(code)) return nullptr;
  if (kind) *kind = kind_of(code);
  return pref_store + pref_descriptors[code].offset;
}
