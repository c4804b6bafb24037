#pragma once

// A FIFO whose writing end is opened and closed again and again while the object lives. A
// reader that waits for a writer (the fault the FIFO tests look for) then gets an end of file
// and the test fails instead of hanging the suite.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace glimra::testing {

class PulsedFifo {
 public:
  explicit PulsedFifo(std::filesystem::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    writer_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        // Succeeds only while someone has the FIFO open for reading.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }

 private:
  std::filesystem::path path_;
  std::jthread writer_;
};

}  // namespace glimra::testing
