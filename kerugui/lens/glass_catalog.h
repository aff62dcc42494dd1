#pragma once
// Glass catalogs: the catalog files, the index of every loaded catalog, and the
// lookup of a glass by name.

#include "lens/glass_table.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

constexpr int max_catalog_glasses = 700;
constexpr int max_public_catalogs = 99;

struct glass_catalog_entry {
  char name[glass_name_length + 1] = {};
  int32_t line_offset = 0;
  double nd = 0, vd = 0, density = 0, dndt = 0, alpha = 0, trans = 0, cost = 0, hardness = 0;
  int32_t chem = 0;
  char bubbles[4] = {};
  char avail = 0;
  double wv_low = 0, wv_high = 0;
  int32_t ref = 0;
};

struct glass_catalog {
  int32_t count = 0;
  double version = 0;
  std::vector<glass_catalog_entry> entries;  // the first count in use, at most 700
  // The file's lines (the header is line 1) that the index could not take as glasses: lines
  // that are not glass lines, and lines after as many glasses as the header gives.
  std::vector<int> lines_not_read;
};

// The loaded catalogs. Loading lists and opens them and reads the private one; the public
// catalogs' indexes (thousands of long lines) are read at the first look into the set, so
// that a run which looks up no catalog glass does not pay for them at start.
class glass_catalog_set {
 public:
  glass_catalog& operator[](std::size_t c) {
    read_pending();
    return catalogs_[c];
  }
  const glass_catalog& operator[](std::size_t c) const {
    read_pending();
    return catalogs_[c];
  }
  // The loading side: the catalogs as they stand, pending indexes or not.
  std::vector<glass_catalog>& loaded() { return catalogs_; }
  // Reading put off to the first look; none when reader is null.
  void read_on_first_use(void (*reader)()) { pending_.store(reader, std::memory_order_release); }

 private:
  void read_pending() const {
    if (pending_.load(std::memory_order_acquire) != nullptr) read_now();
  }
  void read_now() const;

  std::vector<glass_catalog> catalogs_;
  mutable std::atomic<void (*)()> pending_{nullptr};
  mutable std::mutex reading_;
};

extern glass_catalog_set glass_catalogs;
extern int num_glass_catalogs;
extern int private_catalog_index;
extern std::vector<std::string> glass_catalog_names;
extern std::vector<FILE*> glass_catalog_files;
extern std::vector<int> obsolete_catalog_flags;
extern std::string private_catalog_path;
extern double catalog_nd_wavelengths[3];

// Catalog files.
// Reads a glass's full record; false when a value of it did not read or is not finite
// (the messages are printed and the record holds what could be read).
bool Cread_glc(int32_t offset, int32_t catalog, glass_table_entry& destination);
// The glass's line as the catalog's file holds it, whole, without its line end.
std::string catalog_line_as_stored(int32_t offset, int32_t catalog);
// as_stored, when given, holds for each glass either nothing or its line as read, which is
// written back byte for byte in place of the entry and record. 0 when written; otherwise
// errno holds why.
int write_private_catalog(const glass_catalog_entry* entries, glass_table_entry* records, int32_t count,
                          const std::string* as_stored = nullptr);
int convert_legacy_private_catalog();
std::string glc_folder(const std::string& root);

// The loaded set.
int list_glass_catalogs();
void load_glass_catalogs();
void read_catalog_index();
int catalog_glass_nd_vd(int32_t glass, int32_t catalog, double* nd, double* vd);
int refresh_catalog_nd_vd();
void close_glass_catalogs();

// Lookups: the 10-character upper-case key of a name as entered, the halving search of
// one catalog (position, or -(insertion point + 1)), and the search of the whole set.
std::string catalog_key(const std::string& name);
// A key or a surface's glass name as messages show it: without the blanks that pad it to
// ten characters ("Private glass MYBK7 stored.", not "MYBK7      stored.").
std::string shown_glass_name(std::string key);
int search_catalog(const glass_catalog& catalog, const char* key);
int find_catalog_glass(char* name, int& catalog);
