// How the core reaches GUI objects without knowing the window system.
//
// A word of kind object names a GUI part. Reading "XのY", writing "XのYはV",
// reading X as a term and assigning "XはV" all go through this interface;
// the GUI library implements it over its object list, and the application
// gives it to each interpreter (InterpConfig). Without one objects cannot be
// read or written.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace moruka {

struct THashNode;
class Interp;

class ObjectAccess {
 public:
  virtual ~ObjectAccess() = default;
  // The property of the object; leaves the value's tag in LastKind.
  virtual std::string ReadProperty(Interp& in, const std::string& object, const std::string& property) = 0;
  // `value` is the raw script text; each property evaluates it as it needs.
  virtual void WriteProperty(Interp& in, const std::string& object, const std::string& property,
                             const std::string& value) = 0;
  // The object read as a term (its main value); leaves the tag in LastKind.
  virtual std::string ReadValue(Interp& in, const THashNode& object) = 0;
  // "XはV": the evaluated value becomes the object's main value.
  virtual void WriteValue(Interp& in, const THashNode& object, const std::string& value) = 0;
  // The length of the property name that `text` starts with, or 0: after
  // "Xの" a property name is read whole (Aの繰り返し回数は3).
  virtual std::size_t PropertyNameAt(std::string_view text) const = 0;
};

}  // namespace moruka
