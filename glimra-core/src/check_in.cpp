/*
 * Adds check-ins to the log in the settings file and empties that log. Both writers change a copy
 * of the settings and save it through ConfigStore::save_if_unchanged, which refuses when the file
 * no longer matches the baseline they started from. Recording then starts over from the new
 * content; clearing hands the refusal to its caller.
 */
#include "glimra/check_in.h"

#include <chrono>

#include "glimra/config_store.h"
#include "glimra/utf8.h"

namespace glimra {

CheckInMoment current_check_in_moment(std::optional<std::string_view> term_program) {
  using namespace std::chrono;
  const auto now = floor<milliseconds>(system_clock::now());
  CheckInMoment moment;
  // Whole milliseconds since the epoch become seconds: 1500 gives 1.5.
  moment.timestamp = static_cast<double>(now.time_since_epoch().count()) / 1000.0;
  moment.appName = term_program && is_valid_utf8(*term_program) ? *term_program : "Terminal";
  return moment;
}

std::expected<Settings, std::string> record_check_in(const std::filesystem::path& path,
                                                     const CheckInMoment& moment,
                                                     const std::function<void()>& before_save) {
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // Loaded afresh in each round, so that another writer's changes are kept.
    auto baseline = ConfigStore::load_or_initialise(path);
    if (!baseline) return baseline;

    Settings updated = *baseline;
    auto& checks = updated.awareness.checks;
    checks.push_back({moment.timestamp, updated.macOS.statusItemSource, moment.appName, {}});
    if (checks.size() > kMaxChecks) {
      // The oldest entries are at the front and go first.
      checks.erase(checks.begin(),
                   checks.begin() + static_cast<std::ptrdiff_t>(checks.size() - kMaxChecks));
    }

    // Runs once per attempt, so up to three times.
    if (before_save) before_save();
    auto saved = ConfigStore::save_if_unchanged(path, updated, *baseline);
    if (saved) return updated;
    if (saved.error() != kChangedExternally) return std::unexpected(std::move(saved.error()));
  }
  return std::unexpected(std::string{kCheckInKeptChanging});
}

std::expected<Settings, std::string> clear_check_history(const std::filesystem::path& path,
                                                         const Settings& current) {
  // Nothing to clear, so the file is not touched.
  if (current.awareness.checks.empty()) return current;
  Settings cleared = current;
  cleared.awareness.checks.clear();
  if (auto saved = ConfigStore::save_if_unchanged(path, cleared, current); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  return cleared;
}

}  // namespace glimra
