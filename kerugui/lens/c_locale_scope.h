#pragma once
// Catalog and list files are read and written in the C locale whatever the process
// locale is (a decimal comma would corrupt them); the switch is per thread.

#include <clocale>
#include <locale.h>

class c_locale_scope {
 public:
  c_locale_scope() : c_locale_(newlocale(LC_ALL_MASK, "C", nullptr)), previous_(uselocale(c_locale_)) {}
  ~c_locale_scope() {
    uselocale(previous_);
    freelocale(c_locale_);
  }
  c_locale_scope(const c_locale_scope&) = delete;
  c_locale_scope& operator=(const c_locale_scope&) = delete;

 private:
  locale_t c_locale_;
  locale_t previous_;
};
