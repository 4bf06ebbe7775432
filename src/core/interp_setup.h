// What an application gives each interpreter it makes, all in one
// configuration handed to the constructor: the host, its built-in words (a
// WordSource, built by words/vocabulary.h from the families it lists), the
// GUI objects and clipboard when it has them, and start-up's road to bundles
// (packaging/bundle.h). No process-wide setting is read, so two interpreters
// of one process may be configured differently. Interp stays opaque here, so
// the words library builds these without the interpreter's header.
#pragma once
#include <array>
#include <bitset>
#include <string>

#include "core/word_api.h"

namespace moruka {

constexpr int kMaxCommandId = 521;
using RoutineTable = std::array<WordRoutine, kMaxCommandId + 1>;
// Per command id: whether its routine needs the window system.
using WordFlags = std::bitset<kMaxCommandId + 1>;

// The built-in words an application gives its interpreters: the catalogue
// records for the dictionary and a routine per command id. The words library
// builds one from the families the application lists (words/vocabulary.h);
// the core never names a family.
class WordSource {
 public:
  virtual ~WordSource() = default;
  virtual void AddWords(Interp& in) const = 0;
  virtual const RoutineTable& Routines() const = 0;
  // The commands whose routines need the window system: the host starts it
  // before the first of them runs.
  virtual const WordFlags& WindowWords() const {
    static const WordFlags kNone;
    return kNone;
  }
};

// Start-up's road to bundles (containers of packed files). The packaging
// library provides it (packaging/bundle.h); without it no bundle is ever found.
struct BundleHooks {
  // The container carried by an executable (CP932 path): true with the packed
  // main script in `script`; raises when the container is damaged.
  bool (*loadExecutable)(Interp& in, const std::string& exe, std::string& script);
  // "-resource": a container file; raises when it is unusable.
  void (*loadResource)(Interp& in, const std::string& path);
};

class ObjectAccess;
class TextClipboard;

struct InterpConfig {
  Host& host;
  const WordSource* words = nullptr;     // none: no built-in word
  ObjectAccess* objects = nullptr;       // none: GUI objects cannot be read or written (core/objects.h)
  TextClipboard* clipboard = nullptr;    // none: the clipboard words say it cannot be used (core/clipboard.h)
  const BundleHooks* bundles = nullptr;  // none: no bundle is ever found
};

}  // namespace moruka
