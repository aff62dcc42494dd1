// How aspheric kinds and their coefficients are named and sized in typed rows and in lens
// files: one place for the writer of the rows and the commands that read them.
#pragma once

#include <string>

#include "lens/lens.h"

// The kind's word (ASR .. AXA) for kinds 1 to 13, else null.
const char* asphere_kind_word(int kind);
// The number the ASP row carries: the kind's order or term count as that kind counts it;
// for the standard set, 1000 times the sub-kind plus the sub-kind's number.
int asphere_size_number(const asphere_record& a);
// The term count an ASP number stands for, for the kinds whose count is a plain function of
// it (2, 4-7, 9, 11, 13); -1 for other kinds. Where the number halves a count, the count
// read back is even (odd for kind 9).
int asphere_terms_for_number(int kind, int number);
// The name of coefficient i of the record (AS3, ASA4, ASC5, ...); empty when the kind
// names none there.
std::string asphere_coefficient_name(const asphere_record& a, int i);
// Commands ASP, AS<n>, ASA<n> .. ASD<n>, CNS, CNY and CNX of the current surface.
int asphere_row_command();
