#pragma once

// The address of an event's video meeting, found among the texts of the event. Invitations put
// it in many places: a property of its own, the URL, the location, or deep in a description
// written for mail, with angle brackets and punctuation around it and sometimes wrapped by a
// mail scanner. The address found is handed to the page opener, so only an https address
// without spaces or control characters ever comes out.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace glimra {

struct MeetingLinkCandidate {
  std::string_view text;
  // A property that holds nothing but the meeting's address (CONFERENCE, X-GOOGLE-CONFERENCE,
  // X-MICROSOFT-SKYPETEAMSMEETINGURL): its address counts whatever service it names.
  bool conference = false;
};

// The meeting's address among `candidates`, searched in their order: first an address of a
// known meeting service (Zoom, Google Meet, Microsoft Teams, Webex, Jitsi, Whereby) or of a
// conference property, then any https address. Outlook's Safe Links stand for the address they
// wrap; "&amp;" reads as "&"; punctuation that ends a sentence or closes a bracket is not part
// of the address.
std::optional<std::string> find_meeting_link(std::span<const MeetingLinkCandidate> candidates);

}  // namespace glimra
