#pragma once
// Choice lists of argument descriptors: filling a descriptor's list, matching a typed name
// against the current list, the given-argument prefix of a chosen item, and the limit
// values that bound an argument.

#include <string>

#include "ccl/ccl_values.h"
#include "ccl/definitions.h"

extern int ccl_list_source_running;
extern int ccl_list_from_command;

// The descriptor index of argument i of a command (i ignored below two arguments).
int ccl_command_arg_descriptor(int command, int i);
// The descriptor word of argument i in a row's argument list (flags bits kept).
int ccl_descriptor_word(int first_descriptor, int arg_count, int i);

// Fills ccl_list from the descriptor's choice source: 0, -43 or the list source's status.
int ccl_load_descriptor_list(const ccl_arg_descriptor* d);
// Finds a typed name in the current list: the chosen text (after any given-argument
// prefix) or null; the item's index, or -1, goes to index.
const char* resolve_list_choice(const char* name, int* index);
const char* ccl_read_given_mask(const char* text);
// The index of the item whose text (or name after its key) equals the value, or -1.
int ccl_find_choice(const ccl_value& value);
const char* skip_item_key(const char* name);

// A limit or default read from a value-source word as a double; false when the source
// names a preference of another kind than wanted (0 any).
bool ccl_source_value(int word, int wanted_kind, double& out);
