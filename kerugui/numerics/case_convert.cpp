// Case mapping of ASCII letters only: names, keys and commands are compared in this form,
// and the result must not depend on the process locale.
#include "numerics/numerics.h"

char* lower_case_in_place(char* s) {
  for (char* p = s; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  return s;
}

char* upper_case_in_place(char* s) {
  for (char* p = s; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return s;
}
