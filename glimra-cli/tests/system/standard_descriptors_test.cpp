#include "system/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace glimra {
namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// In a child process, so that the test's own descriptors stay as they are: closes `closed`,
// opens what is missing, and exits with 0 when each closed one is /dev/null now, the others
// are what they were and the next descriptor opened comes after them.
int closed_and_reopened(const std::vector<int>& closed) {
  const pid_t child = ::fork();
  if (child == 0) {
    struct stat before[3]{};
    for (int fd = 0; fd <= 2; ++fd) ::fstat(fd, &before[fd]);
    for (const int fd : closed) ::close(fd);
    open_missing_standard_descriptors();
    struct stat null_device{};
    if (::stat("/dev/null", &null_device) != 0) ::_exit(1);
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat now{};
      if (::fstat(fd, &now) != 0) ::_exit(10 + fd);
      const bool was_closed = std::ranges::find(closed, fd) != closed.end();
      if (!same_file(now, was_closed ? null_device : before[fd])) ::_exit(20 + fd);
      if (was_closed && (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) ::_exit(30 + fd);
    }
    ::_exit(::open("/dev/null", O_RDONLY) > 2 ? 0 : 40);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardDescriptors, EachClosedOneIsOpenedOnDevNullAndTheOthersAreLeftAlone) {
  const std::vector<std::vector<int>> cases = {{}, {0}, {1}, {2}, {0, 1}, {1, 2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    EXPECT_EQ(closed_and_reopened(closed), 0) << ::testing::PrintToString(closed);
  }
}

}  // namespace
}  // namespace glimra
