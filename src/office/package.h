// An Office package: the parts of a zip file, in the order the file holds
// them, read and written through libarchive. Parts are kept as they came,
// so whatever a word does not change is written back byte for byte.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "archive/libarchive_api.h"

namespace moruka {

struct PackagePart {
  std::string name;  // as stored in the zip ("xl/workbook.xml")
  std::string data;
};

// The largest part and the largest package read: what lies beyond is
// refused before it is read (a part's declared size), or as it arrives.
inline constexpr std::size_t kMaxPartSize = std::size_t{256} << 20;
inline constexpr std::size_t kMaxPackageSize = std::size_t{1} << 30;
inline constexpr std::size_t kMaxParts = 100000;

class Package {
 public:
  std::vector<PackagePart> parts;

  PackagePart* Find(const std::string& name);
  // Replaces a part's bytes, or adds the part at the end.
  void Set(const std::string& name, std::string data);
  void Remove(const std::string& name);
  // Reads a zip file (native path). False with `why` (UTF-8) when it is no
  // zip, is damaged, or is too large.
  bool Read(const Libarchive& L, const std::string& native, std::string& why);
  // Writes every part, deflated, into fd. False with `why` on failure.
  bool Write(const Libarchive& L, int fd, std::string& why) const;
};

// A part's name resolved against the folder of the part that names it
// (relationship targets): "worksheets/sheet1.xml" from "xl/workbook.xml" is
// "xl/worksheets/sheet1.xml"; an absolute target starts at the root.
std::string ResolvePartName(const std::string& fromPart, const std::string& target);
// The relationships part of a part ("xl/_rels/workbook.xml.rels").
std::string RelsPartOf(const std::string& part);

}  // namespace moruka
