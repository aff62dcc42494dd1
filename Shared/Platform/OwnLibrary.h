#pragma once
// Libraries of the workbench's own that are opened on first use rather than at start: each
// brings system libraries (the network's, the printer's) whose loading and relocation would
// otherwise be paid by every start, used or not.

namespace platform {

// The library of that file name in the folder of the platform library (where the programs
// and their libraries are installed), opened once; null when it is missing or cannot be
// loaded, after a line on standard error that starts with what_is_unavailable.
void* open_own_library(const char* file_name, const char* what_is_unavailable);

// The entry point of that name of the library, or null (reported the same way).
void* own_library_entry(void* library, const char* name, const char* what_is_unavailable);

// The table of entry points that the library's entry of that name returns, or null (reported
// the same way).
template <class Table>
const Table* own_library_table(const char* file_name, const char* entry_name, const char* what_is_unavailable) {
  using Entry = const Table* (*)();
  void* library = open_own_library(file_name, what_is_unavailable);
  const auto entry = reinterpret_cast<Entry>(own_library_entry(library, entry_name, what_is_unavailable));
  return entry ? entry() : nullptr;
}

}  // namespace platform
