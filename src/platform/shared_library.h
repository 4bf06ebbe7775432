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
  // The i-th function into a typed pointer: dlsym hands out object
  // pointers, which POSIX lets us copy into function pointers.
  template <class F>
  void FunctionInto(std::size_t i, F& slot) const {
    void* p = functions_[i];
    std::memcpy(&slot, &p, sizeof p);
  }

 private:
  void* handle_ = nullptr;
  std::vector<void*> functions_;
};

}  // namespace moruka
