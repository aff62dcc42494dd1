#pragma once
// Choice lists of argument descriptors: filling a descriptor's list, matching a typed name
// against the current list, the given-argument prefix of a chosen item, and the limit
// values that bound an argument.

#include <string>

#include "ccl/ccl_values.h"
#include "ccl/definitions.h"

extern int ccl_list_source_running;
extern int ccl_list_from_command;
// The items the last typed name was the beginning of, apart by ", ", when it began more
// than one and named none; empty otherwise.
extern std::string ccl_choice_candidates;
// Set when the last typed name chose its item by a beginning, not by its whole name.
extern bool ccl_choice_by_beginning;

// The descriptor index of argument i of a command (i ignored below two arguments).
int ccl_command_arg_descriptor(int command, int i);
// The descriptor word of argument i in a row's argument list (flags bits kept).
int ccl_descriptor_word(int first_descriptor, int arg_count, int i);

// Fills ccl_list from the descriptor's choice source: 0, -43 or the list source's status.
int ccl_load_descriptor_list(const ccl_arg_descriptor* d);
// The same fill by descriptor number, keeping only the list: an empty numbered list and a
// failing list source both leave the list empty.
void ccl_load_argument_list(int n);
// 0 no list, 1 numbered optional, 2 numbered required, 3 built-in optional, 4 built-in required.
int ccl_argument_list_kind(int n);
// Fills the list and asks for the argument (ccl_obtain_argument with prompt mode 2).
int ccl_prompt_argument(int n, ccl_value& v);
// Fills the list and marks the item equal to the value in the descriptor's selection word.
int ccl_select_argument_choice(int n, ccl_value& v);
// A list source's whole work: the current list becomes the first descriptor's, and the
// second selects the item of it whose text reads as 1 (its first item when none does).
int ccl_list_selecting_one(int list_descriptor, int selecting_descriptor);
// The integer value of the descriptor's upper-limit word (0 without one).
int ccl_argument_upper_limit(int n);
// Finds a typed name in the current list: the chosen text (after any given-argument
// prefix) or null; the item's index, or -1, goes to index. A whole name (or key) comes
// first; failing that, a beginning that only one item's name has chooses that item.
const char* resolve_list_choice(const char* name, int* index);
// After a name that named nothing: when it began several items, their names prepared as the
// report of status_prepared, which it returns; 0 otherwise.
int ccl_ambiguous_choice(const char* typed);
const char* ccl_read_given_mask(const char* text);
// The index of the first item equal to the value, or -1: a text by the item's text (or its
// name after the key), a double by the text's number, an integer or single character by
// the item's number.
int ccl_find_choice(const ccl_value& value);
// The number item k stands for: its text's number after leading control characters, or k
// for an item without text.
int ccl_item_number(int k);
const char* skip_item_key(const char* name);
// Item n of the current list (numbered by the items' texts when they carry texts, else by
// position): its display text, or its key (the name when it has none); "?" when there is
// no such item. Underscores read as blanks; valid until the next call.
const char* list_item_text(int n);
const char* list_item_key(int n);
void underscores_to_blanks(char* text);

// A limit or default read from a value-source word as a double; false when the source
// names a preference of another kind than wanted (0 any).
bool ccl_source_value(int word, int wanted_kind, double& out);
