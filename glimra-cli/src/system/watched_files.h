#pragma once

// The files a long-running glimra reads again when they change: the settings file and the zone
// files. Linux only (inotify); elsewhere nothing is watched and the caller looks on a timer.
//
// A file is known by the folder entry that names it, so every entry that decides which file a
// path leads to is watched: each symbolic link on the way, the file itself, and for a path that
// does not exist (yet) the first part that is missing. When any of them changes, or a watched
// folder is removed or moved away, the set is worked out again from the paths: a link retargeted
// by a dotfile manager, a settings folder deleted and created again, a relinked /etc/localtime.
//
// A change is reported only once the file is whole. A file created and then written (`>`, `cp`)
// or removed (perhaps to be created again) is read after its writer closes it, or after a short
// quiet spell; a file renamed into place, as atomic writers do, is read at once.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace glimra {

class WatchedFiles {
 public:
  using SteadyClock = std::chrono::steady_clock;

  WatchedFiles();
  ~WatchedFiles();
  WatchedFiles(const WatchedFiles&) = delete;
  WatchedFiles& operator=(const WatchedFiles&) = delete;

  // The descriptor to poll for reading; -1 where files cannot be watched.
  int descriptor() const { return inotify_; }

  // Watches the file at `path` from now on. False where files cannot be watched.
  bool add(const std::filesystem::path& path);
  // Watches the folder at `path` as `add` does, and every entry in it: one added, written,
  // renamed or removed (a calendar's new item) is a change too.
  bool add_contents(const std::filesystem::path& path);

  // The longest a poll may sleep before `update` has to look again, while a change settles or a
  // folder could not be watched; nothing when only events matter.
  std::optional<std::chrono::milliseconds> patience() const;

  // Takes the events waiting (when `readable`) and says whether a watched file has changed and
  // settled. `slept_out` is true when a poll that `patience()` bounded ran out with nothing to
  // read: the quiet spell is over even where the steady clock stands still (faked for tests).
  bool update(bool readable, bool slept_out);

 private:
  // A folder watched for the entry of that name.
  struct Watch {
    int descriptor;
    std::filesystem::path folder;
    std::string name;
    bool any_entry = false;  // every entry of `folder` counts, whatever its name
    bool operator==(const Watch&) const = default;
  };

  bool resolve();
  void take_event(std::uint32_t mask, int descriptor, const std::string& name);

  int inotify_ = -1;
  std::vector<std::filesystem::path> paths_;
  std::vector<std::filesystem::path> folders_;  // watched with their contents
  std::vector<Watch> watches_;
  bool incomplete_ = false;  // a folder could not be watched: looked at on a timer instead
  SteadyClock::time_point looked_at_ = SteadyClock::now();
  std::optional<SteadyClock::time_point> settling_since_;
  bool changed_ = false;      // a change was seen and not yet reported
  bool look_again_ = false;   // an entry of the set changed: resolve the set again
};

}  // namespace glimra
