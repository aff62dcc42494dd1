#pragma once
// The in-lens glass table: one record per material the lens uses, air first. Surfaces
// borrow the records' index and transmission arrays; records are never removed and
// each array is its own heap block, so those pointers survive the table growing.

#include <cstdint>
#include <vector>

constexpr int glass_name_length = 10;
constexpr int max_transmission_points = 100;
constexpr int glass_table_step = 20;
// The dispersion kind of a record whose catalog line has not been read.
constexpr int32_t kind_not_read = 1234;

enum dispersion_kind_code : int32_t {
  dispersion_none = 0,
  dispersion_laurent = 1,
  dispersion_sellmeier = 2,
  dispersion_conrady = 3,
  dispersion_unsupported = 4,
  dispersion_model = 5,
  dispersion_hikari = 6,
  dispersion_herzberger = 7,
};

enum dndt_kind_code : int32_t { dndt_none = 0, dndt_schott = 1, dndt_plain = 2, dndt_corning = 3 };

struct glass_table_entry {
  char name[glass_name_length + 1] = {};
  unsigned char range_warned = 0;
  int32_t dispersion_kind = 0;
  int32_t dispersion_count = 0;
  int32_t dndt_kind = 0;
  int32_t dndt_count = 0;
  int32_t absorption_kind = 0;
  int32_t transmission_count = 0;
  std::vector<double> indices;  // one per lens wavelength
  // A stand-in entry's indices before the temperature and air corrections, so that
  // every recomputation corrects them afresh instead of correcting the last result.
  std::vector<double> stand_in_values;
  double dispersion[9] = {};
  std::vector<double> model_wavelengths;  // empty for catalog glasses
  std::vector<double> model_values;
  double dndt[6] = {};
  double wavelength_min = 0.0;
  double wavelength_max = 0.0;
  double expansion = 0.0;
  double transmission_wavelengths[max_transmission_points] = {};
  double transmission_values[max_transmission_points] = {};
  std::vector<double> transmissions;  // empty when the glass has no transmission data
};

extern std::vector<glass_table_entry> glass_table;  // size() is the capacity
extern int glass_table_count;
extern int glass_table_capacity;

void create_glass_table();
int grow_glass_table();
int find_glass_table_entry(const char* name);
int add_glass_entry(glass_table_entry& source);
void update_glass_table();
// Transmissions of an entry at the lens wavelengths (allocated on first need).
void compute_glass_transmissions(glass_table_entry& entry);
// Indices (and transmissions) of one record for the current lens wavelengths.
void recompute_glass_entry(glass_table_entry& entry);
void reset_glass_table();

// "AIR" padded with blanks: the name of entry 0.
extern const char air_glass_name[glass_name_length + 1];
