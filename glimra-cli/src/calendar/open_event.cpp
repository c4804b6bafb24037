/*
 * Picks the address an event offers, possibly none, and passes a given address to the platform's
 * handler command, started detached.
 */
#include "calendar/open_event.h"

namespace glimra {

ProcessCommand page_handler_command(const std::string& address, Platform platform) {
  switch (platform) {
    case Platform::Windows:
      return {"rundll32", {"url.dll,FileProtocolHandler", address}, true};
    case Platform::MacOS:
      return {"open", {address}, true};
    case Platform::Linux:
      break;
  }
  // Linux breaks out to here, so a value outside the enumerators also gets a command.
  return {"xdg-open", {address}, true};
}

// The result refers to a member of `event`, so it must not outlive it; it is empty when all three
// addresses are.
const std::optional<std::string>& address_to_open(const CalendarEvent& event) {
  if (event.editUrl) return event.editUrl;
  return event.meeting_url ? event.meeting_url : event.url;
}

std::expected<void, std::string> open_event(const std::string& address, Platform platform) {
  auto started = start_detached(page_handler_command(address, platform));
  if (!started) return std::unexpected("Could not open event: " + started.error());
  return {};
}

}  // namespace glimra
