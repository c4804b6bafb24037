#include "system/watched_files.h"

#include <algorithm>

#if defined(__linux__)
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <deque>
#endif

namespace glimra {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

#if defined(__linux__)

namespace {

// How long a file created or removed, or whose folder went, may stay quiet before it is read as
// it is: long enough for a shell's `>` to write it, short enough to go unnoticed.
constexpr milliseconds kSettleTime{500};
// How often a folder that could not be watched (no permission, no inotify watches left) is
// looked at instead.
constexpr milliseconds kLookAgain{500};
// As the kernel: a path through more links than this leads nowhere.
constexpr int kMostLinks = 40;

constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                  IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                  IN_ONLYDIR;

struct Entry {
  fs::path folder;  // with no symbolic link in it
  std::string name;
};

std::optional<std::string> link_target(const fs::path& link) {
  char target[PATH_MAX];
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) return std::nullopt;
  return std::string(target, static_cast<std::size_t>(length));
}

// The entries that decide which file the absolute `path` is: every symbolic link on the way,
// then the file, or the first part of the way that does not exist.
std::vector<Entry> entries_of(const fs::path& path) {
  std::vector<Entry> entries;
  std::deque<std::string> left;
  for (const fs::path& part : path.relative_path()) left.push_back(part.string());
  fs::path resolved = path.root_path();
  int links = 0;
  while (!left.empty()) {
    const std::string part = std::move(left.front());
    left.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved = resolved.parent_path();
      continue;
    }
    const fs::path next = resolved / part;
    struct stat status{};
    const bool exists = ::lstat(next.c_str(), &status) == 0;
    const bool link = exists && S_ISLNK(status.st_mode);
    if (!exists || link || left.empty()) entries.push_back({resolved, part});
    if (!exists) break;
    if (!link) {
      resolved = next;
      continue;
    }
    const auto target = link_target(next);
    if (!target || ++links > kMostLinks) break;
    const fs::path target_path{*target};
    std::vector<std::string> target_parts;
    for (const fs::path& target_part : target_path.relative_path()) {
      target_parts.push_back(target_part.string());
    }
    left.insert(left.begin(), target_parts.begin(), target_parts.end());
    if (target_path.is_absolute()) resolved = target_path.root_path();
  }
  return entries;
}

// What is left of `span` begun at `since`; never less than nothing.
milliseconds left_of(milliseconds span, WatchedFiles::SteadyClock::time_point since) {
  const auto passed =
      std::chrono::duration_cast<milliseconds>(WatchedFiles::SteadyClock::now() - since);
  return std::max(span - passed, milliseconds{0});
}

}  // namespace

WatchedFiles::WatchedFiles() : inotify_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}

WatchedFiles::~WatchedFiles() {
  if (inotify_ >= 0) ::close(inotify_);
}

bool WatchedFiles::add(const fs::path& path) {
  if (inotify_ < 0) return false;
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  paths_.push_back(error ? path : absolute);
  resolve();
  looked_at_ = SteadyClock::now();
  return true;
}

bool WatchedFiles::add_contents(const fs::path& path) {
  if (inotify_ < 0) return false;
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  folders_.push_back(error ? path : absolute);
  return add(path);  // the folder's own entry, and the links on the way to it
}

// Watches the folders of the entries the paths lead to now and lets go of the others; true when
// that is not what was watched before.
bool WatchedFiles::resolve() {
  std::vector<Watch> fresh;
  bool incomplete = false;
  for (const fs::path& path : paths_) {
    for (Entry& entry : entries_of(path)) {
      const int descriptor = ::inotify_add_watch(inotify_, entry.folder.c_str(), kEvents);
      if (descriptor < 0) {
        incomplete = true;
        continue;
      }
      fresh.push_back({descriptor, std::move(entry.folder), std::move(entry.name)});
    }
  }
  for (const fs::path& folder : folders_) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error || !fs::is_directory(real, error)) continue;  // its entry's watch tells when it is back
    const int descriptor = ::inotify_add_watch(inotify_, real.c_str(), kEvents);
    if (descriptor < 0) {
      incomplete = true;
      continue;
    }
    fresh.push_back({descriptor, real, std::string{}, /*any_entry=*/true});
  }
  const auto kept = [&](int descriptor) {
    return std::ranges::any_of(fresh, [&](const Watch& w) { return w.descriptor == descriptor; });
  };
  std::vector<int> dropped;
  for (const Watch& watch : watches_) {
    if (kept(watch.descriptor) || std::ranges::find(dropped, watch.descriptor) != dropped.end()) {
      continue;
    }
    // Fails harmlessly for a folder that is gone: its watch went with it.
    ::inotify_rm_watch(inotify_, watch.descriptor);
    dropped.push_back(watch.descriptor);
  }
  const bool changed = fresh != watches_;
  watches_ = std::move(fresh);
  incomplete_ = incomplete;
  return changed;
}

void WatchedFiles::take_event(std::uint32_t mask, int descriptor, const std::string& name) {
  const auto unsettle = [&] {
    settling_since_ = SteadyClock::now();
    changed_ = true;
  };
  const auto settle = [&] {
    settling_since_.reset();
    changed_ = true;
  };
  if (mask & IN_Q_OVERFLOW) {
    look_again_ = true;
    settle();
    return;
  }
  const auto watch = std::ranges::find_if(watches_, [&](const Watch& w) {
    return w.descriptor == descriptor && (name.empty() || w.any_entry || w.name == name);
  });
  if (watch == watches_.end()) return;
  look_again_ = true;
  if (name.empty()) {
    // The folder itself was removed or moved away (and its watch dropped): the file is gone from
    // its path until a folder is there again.
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) unsettle();
    return;
  }
  if (mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
    settle();
  } else if (mask & IN_CREATE) {
    // A link is whole once it exists; a file or a folder is still being filled.
    std::error_code error;
    if (!(mask & IN_ISDIR) && fs::is_symlink(watch->folder / name, error)) {
      settle();
    } else {
      unsettle();
    }
  } else if (mask & (IN_DELETE | IN_MOVED_FROM)) {
    unsettle();
  } else if ((mask & IN_ATTRIB) && !settling_since_) {
    settle();
  }
}

bool WatchedFiles::update(bool readable, bool slept_out) {
  if (inotify_ < 0) return false;
  // Which spell bounded a poll that ran out; with the clock standing still it is the shorter one.
  const milliseconds forever = milliseconds::max();
  const milliseconds look_left = incomplete_ ? left_of(kLookAgain, looked_at_) : forever;
  const milliseconds settle_left =
      settling_since_ ? left_of(kSettleTime, *settling_since_) : forever;
  const bool look_due =
      incomplete_ && (look_left.count() == 0 || (slept_out && look_left <= settle_left));
  if (settling_since_ && (settle_left.count() == 0 || (slept_out && settle_left <= look_left))) {
    settling_since_.reset();
  }

  if (readable) {
    alignas(inotify_event) char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(inotify_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        // The name is padded with zero bytes to its length.
        take_event(event->mask, event->wd, event->len == 0 ? std::string{} : event->name);
      }
    }
  }

  if (look_again_ || look_due) {
    const bool on_a_timer = !look_again_;
    look_again_ = false;
    looked_at_ = SteadyClock::now();
    // A folder found back on a timer may still be being filled.
    if (resolve() && on_a_timer) {
      settling_since_ = looked_at_;
      changed_ = true;
    }
  }
  if (!changed_ || settling_since_) return false;
  changed_ = false;
  return true;
}

std::optional<milliseconds> WatchedFiles::patience() const {
  std::optional<milliseconds> patience;
  if (settling_since_) patience = left_of(kSettleTime, *settling_since_);
  if (incomplete_) {
    const milliseconds look = left_of(kLookAgain, looked_at_);
    patience = patience ? std::min(*patience, look) : look;
  }
  return patience;
}

#else

WatchedFiles::WatchedFiles() = default;
WatchedFiles::~WatchedFiles() = default;
bool WatchedFiles::add(const fs::path&) { return false; }
bool WatchedFiles::add_contents(const fs::path&) { return false; }
bool WatchedFiles::resolve() { return false; }
void WatchedFiles::take_event(std::uint32_t, int, const std::string&) {}
bool WatchedFiles::update(bool, bool) { return false; }
std::optional<milliseconds> WatchedFiles::patience() const { return std::nullopt; }

#endif

}  // namespace glimra
