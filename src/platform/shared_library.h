// Libraries outside the program opened by name at the first word that needs
// them (dlopen), so a script that never uses them does not pay for loading
// them: the archive words' libarchive, and later sound and the console.
#pragma once
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/export.h"

namespace moruka {

// One opened library and the functions looked up in it, in the order asked.
class MORUKA_API SharedLibrary {
 public:
  SharedLibrary() = default;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  // Opens `soname` and looks up every name of `functions`: all are found or
  // the library is not used. False with `reason` (the loader's text, or the
  // missing function) on failure.
  bool Open(const char* soname, std::span<const char* const> functions, std::string& reason);
  bool IsOpen() const { return handle_ != nullptr; }
  // The address of the i-th function asked for.
  void* Function(std::size_t i) const { return functions_[i]; }

 private:
  void* handle_ = nullptr;
  std::vector<void*> functions_;
};

// Hands out a library's functions, in the order their names were asked,
// into typed pointers: FunctionFiller fill(library); fill(api.f); fill(api.g);
class FunctionFiller {
 public:
  explicit FunctionFiller(const SharedLibrary& library) : library_(library) {}
  template <class F>
  void operator()(F& slot) {
    // dlsym hands out object pointers; POSIX lets them be copied into function pointers.
    void* p = library_.Function(next_++);
    std::memcpy(&slot, &p, sizeof p);
  }

 private:
  const SharedLibrary& library_;
  std::size_t next_ = 0;
};

}  // namespace moruka
