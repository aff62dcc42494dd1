#include "kerusvc/ResourceLibrary.h"

#include <dlfcn.h>

namespace {

const QevResourceTable* loaded_table = nullptr;

}  // namespace

std::string GetResourceFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&GetResourceFolder), &info) || !info.dli_fname) return {};
  const std::string library = info.dli_fname;
  const size_t slash = library.rfind('/');
  return slash == std::string::npos ? std::string(".") : library.substr(0, slash);
}

bool LoadResourceLibrary(const std::string& fileName) {
  const std::string folder = GetResourceFolder();
  if (folder.empty() || fileName.empty() || fileName.find('/') != std::string::npos) return false;
  // A full path keeps the search order of the dynamic loader out of it: a library of
  // that name in a library path or the current folder is never taken instead.
  void* handle = dlopen((folder + "/" + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  const auto entry = reinterpret_cast<QevResourceTableFunction>(dlsym(handle, QEV_RESOURCE_TABLE_ENTRY));
  const QevResourceTable* table = entry ? entry() : nullptr;
  if (!table || table->format != qev_resource_format) {
    dlclose(handle);
    return false;
  }
  loaded_table = table;
  return true;
}

const QevResourceTable* GetResourceTable() { return loaded_table; }

const char* FindResourceString(int id) {
  if (!loaded_table) return nullptr;
  for (int i = 0; i < loaded_table->string_count; ++i)
    if (loaded_table->strings[i].id == id) return loaded_table->strings[i].text;
  return nullptr;
}

const QevResourceDialog* FindResourceDialog(int id) {
  if (!loaded_table) return nullptr;
  for (int i = 0; i < loaded_table->dialog_count; ++i)
    if (loaded_table->dialogs[i].id == id) return &loaded_table->dialogs[i];
  return nullptr;
}

void ResetResourceLibrary() { loaded_table = nullptr; }
