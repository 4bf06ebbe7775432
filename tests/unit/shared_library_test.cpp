// Libraries opened at first need: every function asked for is found, or the
// library is not used and the reason names what is missing.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace moruka {
namespace {

TEST(SharedLibrary, AllFunctionsOrNone) {
  const char* const present[] = {"archive_read_new", "archive_version_string"};
  SharedLibrary lib;
  std::string reason;
  ASSERT_TRUE(lib.Open("libarchive.so.13", present, reason)) << reason;
  auto version = reinterpret_cast<const char* (*)()>(lib.Function(1));
  EXPECT_EQ(std::string(version()).rfind("libarchive ", 0), 0u);

  const char* const missing[] = {"archive_read_new", "archive_no_such_function"};
  SharedLibrary partial;
  EXPECT_FALSE(partial.Open("libarchive.so.13", missing, reason));
  EXPECT_FALSE(partial.IsOpen());
  EXPECT_EQ(reason, "libarchive.so.13: archive_no_such_function not found");

  SharedLibrary absent;
  EXPECT_FALSE(absent.Open("libmoruka-absent.so.1", present, reason));
  EXPECT_NE(reason.find("libmoruka-absent.so.1"), std::string::npos) << reason;
}

}  // namespace
}  // namespace moruka
