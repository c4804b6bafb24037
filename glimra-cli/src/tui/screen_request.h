#pragma once

// What a screen's key handler asks of the event loop. Screens only ask: the loop alone talks to
// the settings store and the page opener, and hands the outcome back to the screen that asked,
// so a key handler is a function of its screen's state and the live settings, and its tests
// need no disk.

#include <expected>
#include <string>
#include <variant>

#include "glimra/settings.h"

namespace glimra::tui {

namespace request {

// Equality lets a test compare a request with the one it expects.
struct Stay {
  friend bool operator==(const Stay&, const Stay&) = default;
};
struct Close {  // back to the main view
  friend bool operator==(const Close&, const Close&) = default;
};
struct Quit {
  friend bool operator==(const Quit&, const Quit&) = default;
};
struct ShowHistory {
  friend bool operator==(const ShowHistory&, const ShowHistory&) = default;
};
struct ShowSettings {
  friend bool operator==(const ShowSettings&, const ShowSettings&) = default;
};
// Save this changed copy against the live settings; on success it becomes the live settings.
struct SaveSettings {
  Settings settings;
  friend bool operator==(const SaveSettings&, const SaveSettings&) = default;
};
struct ClearCheckHistory {
  friend bool operator==(const ClearCheckHistory&, const ClearCheckHistory&) = default;
};
// Hand an event's page to the system's page handler.
struct OpenPage {
  std::string address;
  friend bool operator==(const OpenPage&, const OpenPage&) = default;
};

}  // namespace request

using ScreenRequest =
    std::variant<request::Stay, request::Close, request::Quit, request::ShowHistory,
                 request::ShowSettings, request::SaveSettings, request::ClearCheckHistory,
                 request::OpenPage>;

// How the loop fared with a request: nothing, or the message to show.
using RequestOutcome = std::expected<void, std::string>;

}  // namespace glimra::tui
