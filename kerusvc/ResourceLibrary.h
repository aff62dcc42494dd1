#pragma once
// The language resource library of the process: found beside the program by its file
// name, always by full path, and kept loaded until the process ends.
#include "kerusvc/ResourceTable.h"

#include <string>

// The folder the program's libraries are in (where libkerusvc.so lies).
std::string GetResourceFolder();

// Loads the library of that file name from the resource folder and makes it the one
// whose strings and dialogs are used. False when it cannot be loaded or holds no table of
// our format; the library loaded before then stays.
bool LoadResourceLibrary(const std::string& fileName);

// The loaded table; null before a library was loaded.
const QevResourceTable* GetResourceTable();

// Null when the library has no such entry (or none is loaded).
const char* FindResourceString(int id);
const QevResourceDialog* FindResourceDialog(int id);

// Forgets the loaded table. For tests.
void ResetResourceLibrary();
