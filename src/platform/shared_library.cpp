/*
 * Loads a shared library by name and resolves a list of symbols, keeping the handle and the
 * addresses only when every symbol is found; once a library is loaded, later Open calls return
 * true without loading it again, and the destructor unloads it.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace moruka {

SharedLibrary::~SharedLibrary() {
  if (handle_) ::dlclose(handle_);
}

bool SharedLibrary::Open(const char* soname, std::span<const char* const> functions, std::string& reason) {
  if (handle_) return true;
  void* h = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* e = ::dlerror();
    reason = e ? e : soname;
    return false;
  }
  std::vector<void*> found;
  found.reserve(functions.size());
  for (const char* name : functions) {
    void* f = ::dlsym(h, name);
    if (!f) {
      reason = std::string(soname) + ": " + name + " not found";
      ::dlclose(h);
      return false;
    }
    found.push_back(f);
  }
  handle_ = h;
  functions_ = std::move(found);
  return true;
}

}  // namespace moruka
