#include <windows.h>
#include <winternl.h>

#include <io.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "glimra/settings_reload.h"
#include "glimra/wide_text.h"
#include "system/wakeup.h"
#include "system/windows_clock.h"
#include "system/windows_console_text.h"

namespace glimra {
namespace {

using std::chrono::milliseconds;

// Two things tell a waiting writer nothing: an anonymous pipe whose reader has closed its end
// (only the next write fails), and the wall clock set back (an absolute timer then fires that
// much later). A watch whose line does not change for an hour would hold a closed bar's pipe, or
// show an hour that is no longer, that long; so no wait lasts longer than this, and each wake
// asks the pipe and compares the clocks.
constexpr milliseconds kLongestWait{1000};

// Every folder is watched for the same changes: entries named, renamed or removed (editors save
// by rename; a missing folder comes into being), and files written or resized in place.
constexpr DWORD kFolderChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                 FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

// The ending event, the nudge event and the timer come first in every wait.
constexpr std::size_t kFixedHandles = 3;
constexpr std::size_t kMostFolders = MAXIMUM_WAIT_OBJECTS - kFixedHandles;

struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct NotificationCloser {
  void operator()(HANDLE handle) const { ::FindCloseChangeNotification(handle); }
};
using Notification = std::unique_ptr<void, NotificationCloser>;

// Set by the console's control handler, which Windows runs on a thread of its own. The event is
// made once and never closed, so that a handler running late never sets a closed handle.
std::atomic<HANDLE> ending_event{nullptr};
// While a line is being written, an ending control event ends the process from the handler
// itself: a reader that stopped reading (a frozen bar) would otherwise hold the write, and with
// it the watch, for ever. Half a line left behind does not matter: the stream ends there.
std::atomic<bool> writing{false};
std::atomic<bool> ending{false};

BOOL WINAPI on_console_control(DWORD kind) {
  switch (kind) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  ending.store(true);
  if (writing.load()) ::TerminateProcess(::GetCurrentProcess(), 0);
  if (HANDLE event = ending_event.load()) ::SetEvent(event);
  return TRUE;
}

std::string last_error_text(std::string_view what) {
  return std::string{what} + ": " + windows_error_text(::GetLastError());
}

// The wall clock and the time the machine has been awake, read together.
ClockReadings read_clocks() {
  ULONGLONG awake = 0;  // 100-nanosecond units, time asleep left out
  ::QueryUnbiasedInterruptTime(&awake);
  return {.wall = std::chrono::system_clock::now(),
          .awake = std::chrono::nanoseconds{static_cast<std::int64_t>(awake) * 100}};
}

// Whether the reader of the pipe `output` has closed its end. The pipe file system keeps the
// state of each end; a pipe that is not one of its pipes (a Unix pipe under Wine) says nothing,
// and its reader's leaving shows at the next write.
bool reader_gone(HANDLE output) {
  IO_STATUS_BLOCK status_block{};
  FILE_PIPE_LOCAL_INFORMATION pipe{};
  const NTSTATUS status =
      ::NtQueryInformationFile(output, &status_block, &pipe, sizeof pipe, FilePipeLocalInformation);
  constexpr NTSTATUS kPipeBroken = static_cast<NTSTATUS>(0xC000014BL);  // STATUS_PIPE_BROKEN
  constexpr ULONG kClosingState = 4;                                    // FILE_PIPE_CLOSING_STATE
  if (status == kPipeBroken) return true;
  return NT_SUCCESS(status) && pipe.NamedPipeState == kClosingState;
}

// The folder whose entries decide what `path` is: the folder that holds it, or while that is
// missing, the nearest folder above it that exists, where the missing part will appear. Nothing
// for a path without a drive or share, which depends on the current drive.
std::optional<std::filesystem::path> folder_to_watch(const std::filesystem::path& path,
                                                     bool contents) {
  if (!path.is_absolute()) return std::nullopt;
  std::filesystem::path folder = contents ? path : path.parent_path();
  std::error_code error;
  while (!std::filesystem::is_directory(folder, error)) {
    if (!folder.has_relative_path()) return std::nullopt;  // not even the drive is there
    folder = folder.parent_path();
  }
  return folder;
}

}  // namespace

struct Wakeup::Descriptors {
  // A file or folder watched, and what was last seen there.
  struct Watched {
    std::filesystem::path path;
    bool contents = false;  // every entry of the folder `path` counts
    std::optional<FileStamp> stamp;
  };
  struct FolderWatch {
    std::filesystem::path folder;
    Notification notification;
  };

  HANDLE output = INVALID_HANDLE_VALUE;
  bool console = false;
  bool pipe = false;
  Handle timer;
  std::shared_ptr<void> nudge;  // the event, kept by every notifier too
  std::vector<Watched> watched;
  std::vector<FolderWatch> folders;
  ClockReadings clocks = read_clocks();

  ~Descriptors() { ::SetConsoleCtrlHandler(on_console_control, FALSE); }

  // Works out again which folders the watched paths need, keeping the watches still needed and
  // opening the new ones.
  void watch_folders() {
    std::vector<FolderWatch> kept;
    for (const Watched& entry : watched) {
      const auto folder = folder_to_watch(entry.path, entry.contents);
      if (!folder) continue;
      if (std::ranges::any_of(kept, [&](const FolderWatch& w) { return w.folder == *folder; })) {
        continue;
      }
      const auto old = std::ranges::find_if(
          folders, [&](const FolderWatch& w) { return w.folder == *folder && w.notification; });
      if (old != folders.end()) {
        kept.push_back(std::move(*old));
        continue;
      }
      if (kept.size() == kMostFolders) continue;
      HANDLE handle = ::FindFirstChangeNotificationW(folder->c_str(), FALSE, kFolderChanges);
      if (handle != INVALID_HANDLE_VALUE) kept.push_back({*folder, Notification{handle}});
    }
    folders = std::move(kept);
  }

  // Watches `path` from now on; false when its folder could not be watched (the path has no
  // drive, or too many folders are watched already).
  bool watch(const std::filesystem::path& path, bool contents) {
    if (!path.is_absolute()) return false;
    watched.push_back({.path = path, .contents = contents, .stamp = file_stamp(path)});
    watch_folders();
    const auto folder = folder_to_watch(path, contents);
    return folder && std::ranges::any_of(folders, [&](const FolderWatch& w) {
             return w.folder == *folder && w.notification;
           });
  }

  // Reads every watched stamp again; true when one differs from what was seen.
  bool stamps_changed() {
    bool changed = false;
    for (Watched& entry : watched) {
      auto stamp = file_stamp(entry.path);
      if (stamp != entry.stamp) changed = true;
      entry.stamp = std::move(stamp);
    }
    return changed;
  }
};

Wakeup::Wakeup(std::unique_ptr<Descriptors> descriptors) : fds_(std::move(descriptors)) {}
Wakeup::~Wakeup() = default;

std::expected<std::unique_ptr<Wakeup>, std::string> Wakeup::open(int output) {
  auto fds = std::make_unique<Descriptors>();
  fds->output = reinterpret_cast<HANDLE>(_get_osfhandle(output));
  fds->console = is_console(fds->output);
  fds->pipe = !fds->console && ::GetFileType(fds->output) == FILE_TYPE_PIPE;
  // Manual reset: the timer stays signalled until it is set again, however the wait ended.
  fds->timer.reset(::CreateWaitableTimerW(nullptr, TRUE, nullptr));
  if (!fds->timer) return std::unexpected(last_error_text("could not create a timer"));
  HANDLE nudge = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!nudge) return std::unexpected(last_error_text("could not create an event"));
  fds->nudge = std::shared_ptr<void>(nudge, HandleCloser{});
  if (!ending_event.load()) {
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event) return std::unexpected(last_error_text("could not create an event"));
    ending_event.store(event);
  }
  ::ResetEvent(ending_event.load());
  writing.store(false);
  ending.store(false);
  ::SetConsoleCtrlHandler(on_console_control, TRUE);
  return std::unique_ptr<Wakeup>(new Wakeup(std::move(fds)));
}

bool Wakeup::watch_file(const std::filesystem::path& path) { return fds_->watch(path, false); }

bool Wakeup::watch_folder_contents(const std::filesystem::path& path) {
  return fds_->watch(path, true);
}

std::expected<Delivery, std::string> Wakeup::write_output(std::string_view text) {
  // Set before `ending` is looked at, as the handler sets `ending` before it looks at this: one
  // of the two sees the other.
  writing.store(true);
  struct Done {
    ~Done() { writing.store(false); }
  } done;
  if (ending.load()) return Delivery::Ended;
  if (fds_->console) {
    auto written = write_console_text(fds_->output, text);
    if (!written) return std::unexpected(written.error());
    return Delivery::Written;
  }
  while (!text.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(fds_->output, text.data(), chunk, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return Delivery::Ended;
      return std::unexpected(windows_error_text(error));
    }
    // A pipe left in no-wait mode by whoever made it takes nothing while it is full.
    if (written == 0) ::Sleep(10);
    text.remove_prefix(written);
  }
  return Delivery::Written;
}

Wakening Wakeup::wait(Clock::time_point deadline, std::optional<Timeout> timeout,
                      Clock::time_point now) {
  Wakening woken;
  // An absolute due time: Windows moves it with the clock, and it counts time asleep. Always
  // armed, even with nothing due, so that the wait never outlasts a day.
  deadline = std::min(deadline, now + std::chrono::hours{24});
  LARGE_INTEGER due{};
  due.QuadPart = windows_due_time(deadline);
  ::SetWaitableTimer(fds_->timer.get(), &due, 0, nullptr, nullptr, FALSE);
  // A step back between the caller's reading and the arming.
  if (Clock::now() < now) woken.clock_changed = true;
  if (woken.clock_changed) return woken;

  std::vector<HANDLE> handles{ending_event.load(), fds_->nudge.get(), fds_->timer.get()};
  for (const auto& folder : fds_->folders) handles.push_back(folder.notification.get());
  DWORD wait_ms = INFINITE;
  if (timeout) {
    const auto left =
        std::chrono::ceil<milliseconds>(*timeout - std::chrono::steady_clock::now()).count();
    wait_ms = static_cast<DWORD>(std::clamp<std::int64_t>(left, 0, 86'400'000));
  }
  wait_ms = std::min<DWORD>(wait_ms, kLongestWait.count());
  const DWORD ready =
      ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait_ms);
  // A wait that cannot be made (it never should) sleeps instead, so that the caller does not spin;
  // each handle is then looked at on its own.
  if (ready == WAIT_FAILED) ::Sleep(wait_ms);

  // The wait names the first handle signalled; the others may be signalled too.
  const auto signalled = [&](std::size_t index) {
    return ready == WAIT_OBJECT_0 + index ||
           ::WaitForSingleObject(handles[index], 0) == WAIT_OBJECT_0;
  };
  if (signalled(0) || ending.load()) woken.terminate = true;
  if (signalled(1)) woken.nudged = true;
  if (signalled(2) || Clock::now() >= deadline) woken.deadline = true;
  bool folder_changed = false;
  bool contents_changed = false;
  for (std::size_t i = 0; i < fds_->folders.size(); ++i) {
    if (!signalled(kFixedHandles + i)) continue;
    folder_changed = true;
    auto& folder = fds_->folders[i];
    for (const auto& entry : fds_->watched) {
      if (entry.contents && entry.path == folder.folder) contents_changed = true;
    }
    // Armed again before the stamps are read, so that a change after the reading wakes the next
    // wait. A folder that has gone cannot be: it is worked out again below.
    if (!::FindNextChangeNotification(folder.notification.get())) folder.notification.reset();
  }
  if (folder_changed) {
    fds_->watch_folders();
    // Other entries of a busy folder wake the wait too; only a watched file's own change counts.
    if (fds_->stamps_changed() || contents_changed) woken.file_changed = true;
  }
  if (fds_->pipe && reader_gone(fds_->output)) woken.output_gone = true;

  const ClockReadings clocks = read_clocks();
  if (wall_clock_jumped(fds_->clocks, clocks)) woken.clock_changed = true;
  fds_->clocks = clocks;
  return woken;
}

std::function<void()> Wakeup::notifier() const {
  return [event = fds_->nudge] { ::SetEvent(event.get()); };
}

}  // namespace glimra
