#include <gtest/gtest.h>

#include "glimra/address_fetch.h"
#include "temp_folder.h"

namespace glimra {
namespace {

struct RefusedCase {
  const char* address;
  const char* error;
};

struct CacheFolderCase {
  const char* xdg_cache_home;
  const char* expected;
};

TEST(AddressCacheFolder, IsUnderTheXdgCacheFolderWhenThatIsAbsolute) {
  const CacheFolderCase cases[] = {
      {.xdg_cache_home = "/var/cache/ana", .expected = "/var/cache/ana/glimra/addresses"},
      {.xdg_cache_home = "", .expected = "/home/ana/.cache/glimra/addresses"},
      {.xdg_cache_home = "cache", .expected = "/home/ana/.cache/glimra/addresses"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(address_cache_folder(c.xdg_cache_home, "/home/ana"), c.expected) << c.xdg_cache_home;
  }
}

// The name is the SHA-256 of the address as fetched, so the reader and every later version find
// the same copy, and the name tells nothing of the secret.
TEST(AddressCopyPath, IsNamedByTheHashOfTheFetchedAddress) {
  const std::filesystem::path folder = "/cache/glimra/addresses";
  const auto expected =
      folder / "c646d79a839f70dcb7addd74b15b5cf5481138fa9660258b435ad3f8ef70c3c8.ics";
  EXPECT_EQ(address_copy_path(folder, "https://calendar.example.com/private-1a2b/basic.ics"),
            expected);
  EXPECT_EQ(address_copy_path(folder, "webcal://calendar.example.com/private-1a2b/basic.ics"),
            expected);
  EXPECT_EQ(address_copy_path(folder, "WEBCAL://calendar.example.com/private-1a2b/basic.ics"),
            expected);
  EXPECT_NE(address_copy_path(folder, "https://calendar.example.com/private-1a2c/basic.ics"),
            expected);
}

TEST(ReadAddressCopyInfo, IsNothingBeforeTheFirstFetch) {
  testing::TempFolder temp;
  EXPECT_FALSE(read_address_copy_info(temp.path(), "https://calendar.example.com/private"));
}

TEST(RefreshAddressCopy, RefusesAnAddressThatIsNotHttpWithoutTouchingTheDisk) {
  testing::TempFolder temp;
  const auto folder = temp / "addresses";
  const RefusedCase cases[] = {
      {.address = "ftp://calendar.example.com/private-1a2b",
       .error = "not an http, https or webcal address: ftp://calendar.example.com/…"},
      {.address = "file:///etc/passwd", .error = "not an http, https or webcal address: file:///…"},
      {.address = "calendar.example.com/private-1a2b",
       .error = "not an http, https or webcal address: …"},
  };
  for (const auto& c : cases) {
    auto result = refresh_address_copy(c.address, folder);
    ASSERT_FALSE(result) << c.address;
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace glimra
