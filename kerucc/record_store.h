#pragma once
// A process-wide store of 12 tables, each an AVL tree of entries keyed by text. An
// entry is one allocation: an 8-byte header, the key with its NUL, padding to the
// table's alignment, then the data. Entries are addressed by 16-bit slot indexes.
// The compiler keeps its macros in table 0.

inline constexpr int DBT_NO_ROOM = -15;
inline constexpr int DBT_DUPLICATE = -16;
inline constexpr int DBT_BAD_TABLE = -17;
inline constexpr int DBT_BAD_SETUP = -18;
inline constexpr int DBT_NOT_FOUND = -23;

int DBTsetup(int table, int alignment, int capacity);
int DBTinsert(const char* key, const void* data, int table, int size);
// Address of the entry's data, or null when the key is absent.
void* DBTfind(const char* key, int table);
int DBTdelete(const char* key, int table);
int DBTclear(int table);
// Number of entries held.
int DBTcount(int table);
// Frees every table and its slot array: the state of a fresh process.
void DBTreset();
