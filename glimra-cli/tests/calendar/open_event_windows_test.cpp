#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "calendar/open_event.h"
#include "temp_folder.h"

namespace glimra {
namespace {

// The page handler is looked up as the console looks up a bare name, the current folder before
// the system's, so a stand-in rundll32.exe there records the words it was given.
TEST(WindowsOpenEvent, TheAddressArrivesAsOneArgument) {
  testing::TempFolder temp;
  std::filesystem::copy_file(GLIMRA_TEST_CHILD, temp / "rundll32.exe");
  const std::filesystem::path record = temp / "record.txt";
  ::SetEnvironmentVariableW(L"GLIMRA_TEST_RECORD", record.wstring().c_str());
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());

  const std::string address = R"(https://example.com/a b?q="x y"&r=100%25 %PATH% ^&)";
  const auto opened = open_event(address, Platform::Windows);
  std::filesystem::current_path(before);
  ::SetEnvironmentVariableW(L"GLIMRA_TEST_RECORD", nullptr);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  for (int i = 0; i < 600 && !std::filesystem::exists(record); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds{100});
  }
  EXPECT_EQ(testing::read_file(record), "url.dll,FileProtocolHandler\n" + address + "\n");
}

}  // namespace
}  // namespace glimra
