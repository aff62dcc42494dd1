// The preference table: 130 typed preferences in one store, with getters and setters
// whose side effects apply a change.
#pragma once

#include <cstdint>

#include "ccl/ccl.h"
#include "lens/surface_record.h"

constexpr int pref_count = 130;

struct pref_descriptor {
  byte_t kind;          // 1 integer, 2 real, 3 byte (switch when both dimensions are 0, else text)
  std::int16_t dim1;    // 0 scalar, else element count or text capacity
  std::int16_t dim2;    // 0 one-dimensional, else row length
  std::int16_t offset;  // position in pref_store, set by pref_store_layout
};

extern pref_descriptor pref_descriptors[pref_count];
extern unsigned char* pref_store;
extern std::int32_t pref_store_size;

int pref_store_layout();
// Releases the store (tests and shutdown).
void free_pref_store();

std::int32_t pref_int(int index, int i = 0, int j = 0);
double pref_real(int index, int i = 0, int j = 0);
byte_t pref_bool(int index);
char* pref_string(int index, int i = 0);
bool pref_is_switch(int index);
bool pref_is_text(int index);

int set_pref_int(int index, std::int32_t value, int i = 0, int j = 0);
int set_pref_int_plain(int index, std::int32_t value, int i = 0, int j = 0);
int set_pref_real(int index, double value, int i = 0, int j = 0);
int set_pref_bool(int index, int value);
int set_pref_string(int index, const char* text, int i = 0);
// The test-glass list named by the INI file at start: read as set_pref_string reads it, but a
// list that cannot be read is said in a box and keeps its name (the list is then empty). 0 or
// the reader's status.
int set_start_test_glass_file(const char* text);

// Switch number handed to the shell for a switch preference (0 for the others).
int pref_switch_number(int index);

void* pref_arg_element();
void* pref_value_address(int code, std::int32_t* kind);

// Value of preference 93 and the version numbers of rows 25-28.

// Preference file.
void read_preferences(const char* ini_path);
void write_preferences(const char* ini_path);
