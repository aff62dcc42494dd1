#include "Platform/OwnLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace platform {

namespace {

std::string own_folder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&open_own_library), &info) || !info.dli_fname) return ".";
  const std::string library = info.dli_fname;
  const std::size_t slash = library.rfind('/');
  return slash == std::string::npos ? std::string(".") : library.substr(0, slash);
}

}  // namespace

void* open_own_library(const char* file_name, const char* what_is_unavailable) {
  // A full path keeps the loader's search order out of it: a library of that name in a
  // library path or the current folder is never taken instead.
  const std::string path = own_folder() + "/" + file_name;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) std::fprintf(stderr, "%s: %s could not be loaded (%s)\n", what_is_unavailable, file_name, dlerror());
  return handle;
}

void* own_library_entry(void* library, const char* name, const char* what_is_unavailable) {
  void* entry = library ? dlsym(library, name) : nullptr;
  if (library && !entry) std::fprintf(stderr, "%s: the library has no entry %s\n", what_is_unavailable, name);
  return entry;
}

}  // namespace platform
