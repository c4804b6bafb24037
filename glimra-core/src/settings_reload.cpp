#include "glimra/settings_reload.h"

#include "glimra/config_store.h"

namespace glimra {
namespace {

using std::chrono::nanoseconds;

// Taken before the file is read: a change after it gives a later change time (or a new
// inode), so the next stamp differs unless the change fell into the same clock tick, which
// the settle time covers.
bool is_settled(const FileStamp& stamp, std::chrono::system_clock::time_point now) {
  const std::int64_t settled_before =
      std::chrono::duration_cast<nanoseconds>((now - kStampSettleTime).time_since_epoch())
          .count();
  return stamp.changed_ns < settled_before && stamp.modified_ns < settled_before;
}

}  // namespace

std::expected<std::optional<Settings>, std::string> SettingsReloader::reload(
    std::chrono::system_clock::time_point now) {
  const std::optional<FileStamp> stamp = file_stamp(path_);
  if (stamp && loaded_ && *stamp == *loaded_) return std::optional<Settings>{};

  loaded_.reset();
  auto settings = ConfigStore::load(path_);
  if (!settings) return std::unexpected(std::move(settings.error()));
  if (stamp && is_settled(*stamp, now)) loaded_ = stamp;
  return std::optional<Settings>(std::move(*settings));
}

}  // namespace glimra
