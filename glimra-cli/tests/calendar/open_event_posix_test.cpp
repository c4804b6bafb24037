/*
 * Opens an address through open_event with a script named xdg-open first on the process's PATH,
 * then checks the argument count and the text which that script wrote down.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "calendar/open_event.h"
#include "temp_folder.h"

namespace glimra {
namespace {

// The opener finds xdg-open on PATH; a stand-in there records the one argument it was given.
TEST(PageHandler, TheLinuxHandlerOnPathGetsTheAddressAsOneArgument) {
  const testing::TempFolder folder;
  const std::filesystem::path received = folder / "received";
  // The script writes to a ".part" file and renames it, so the awaited name appears with its full
  // content.
  testing::write_script(folder / "xdg-open",
               "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + received.string() + ".part'\nmv '" +
                   received.string() + ".part' '" + received.string() + "'\n");
  const char* old_path = std::getenv("PATH");
  const std::string kept = old_path ? old_path : "";
  // The old PATH stays behind the new folder because the script needs it to find mv.
  setenv("PATH", (folder.path().string() + ":" + kept).c_str(), 1);
  const std::string address = R"(https://meet.example/j/1?pwd=a b&x="y")";
  const auto opened = open_event(address, Platform::Linux);
  setenv("PATH", kept.c_str(), 1);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  // The opener may return before the script has finished, so this waits up to 1000 times 10 ms,
  // ten seconds.
  for (int i = 0; i < 1000 && !std::filesystem::exists(received); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds{10});
  }
  // The leading 1 is the argument count; an address split at its space would give 2.
  EXPECT_EQ(testing::read_file(received), "1|" + address + "|");
}

}  // namespace
}  // namespace glimra
