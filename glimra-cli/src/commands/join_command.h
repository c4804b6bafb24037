#pragma once

// `glimra join`: opens the meeting of the moment with the system's page handler, so that a key
// bound to it gets the user into the call.

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "calendar/calendar_events.h"
#include "system/environment.h"

namespace glimra {

// How soon the next event must start for its meeting to be the one joined.
inline constexpr std::chrono::minutes kJoinLead{10};

// The meeting's address to open at `now`: the event in progress's, else that of the next event
// when it starts within kJoinLead; nothing when neither has one.
std::optional<std::string> meeting_to_join(const std::vector<CalendarEvent>& events,
                                           const Instant& now);

// Reads the events as `status` does, in the zone TZ picks, and opens the meeting; fails with
// "nothing to join" when there is none, or with the opener's message.
std::expected<void, std::string> join_meeting(const std::filesystem::path& settings_path,
                                              const Environment& environment);

}  // namespace glimra
