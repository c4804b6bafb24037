// faketime's wrapper keeps a semaphore and a shared memory object named after its process id in
// /dev/shm and removes them when it ends normally. A wrapper that is killed (a tmux pane closed
// under it, a test's clean-up) leaves them behind, and once process ids wrap around, a later
// wrapper with the same id refuses to start ("sem_open: File exists"). Before each test, remove
// the leftovers of processes that no longer exist.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace glimra::testing {
namespace {

constexpr std::string_view kPrefixes[] = {"sem.faketime_sem_", "faketime_shm_"};

bool process_is_gone(std::string_view digits) {
  int pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc{} || end != digits.data() + digits.size() || pid <= 0) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

class FaketimeLeftovers : public ::testing::Environment {
 public:
  void SetUp() override {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
      const std::string name = entry.path().filename().string();
      for (const std::string_view prefix : kPrefixes) {
        if (name.starts_with(prefix) &&
            process_is_gone(std::string_view(name).substr(prefix.size()))) {
          std::filesystem::remove(entry.path(), error);
        }
      }
    }
  }
};

[[maybe_unused]] ::testing::Environment* const kFaketimeLeftovers =
    ::testing::AddGlobalTestEnvironment(new FaketimeLeftovers);

}  // namespace
}  // namespace glimra::testing
