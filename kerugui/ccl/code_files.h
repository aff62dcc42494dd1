#pragma once
// The compiled code files: the public one stays open for the run; procedures are read
// from it (or from the private file) at the offsets of their function rows. Code compiled
// with debug information is followed by the names and values of its locals.

#include <vector>

#include "ccl/amo_access.h"

extern amo_handle ccl_code_file;
extern std::vector<unsigned char> ccl_local_names;
extern std::vector<unsigned char> ccl_local_values;
extern int ccl_local_names_id;

int ccl_open_public_code();
int ccl_reopen_public_code();
void close_public_code();
void ccl_load_debug_names(int final);
