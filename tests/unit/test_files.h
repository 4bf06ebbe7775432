// Files for unit tests: a fresh folder under /tmp for one test (or one
// suite), removed with everything in it when the object goes; a guard that
// makes a folder the working folder and puts the old one back; whole-file
// reading and writing.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/paths.h"

namespace moruka {

class TempDir {
 public:
  explicit TempDir(const char* stem = "moruka-test") {
    std::string tmpl = std::string("/tmp/") + stem + "-XXXXXX";
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~TempDir() {
    if (!path.empty()) RemoveTree(path);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;  // empty when it could not be made
};

class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : old_(CurrentFolder()) { EXPECT_EQ(chdir(folder.c_str()), 0); }
  ~WorkingFolder() {
    if (chdir(old_.c_str()) != 0) std::abort();  // the next test would run somewhere else
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::string old_;
};

inline std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace moruka
