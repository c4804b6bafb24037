#pragma once

// Opening an event's page with the system's page handler, without waiting for the browser.

#include <expected>
#include <optional>
#include <string>

#include "calendar/calendar_events.h"
#include "system/platform.h"
#include "system/process.h"

namespace glimra {

// rundll32 url.dll,FileProtocolHandler URL on Windows, open URL on macOS, xdg-open URL elsewhere;
// the address is one argument, exactly as given.
ProcessCommand page_handler_command(const std::string& address, Platform platform);

// What `o` opens for an event: the tool's edit page for the tool's events; for a calendar's, its
// meeting when it has one (the call is what the user wants at that moment), else its own page.
const std::optional<std::string>& address_to_open(const CalendarEvent& event);

// Starts the handler and returns; fails with "Could not open event: …" when it cannot start.
std::expected<void, std::string> open_event(const std::string& address,
                                            Platform platform = build_platform());

}  // namespace glimra
