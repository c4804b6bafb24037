#pragma once

// Readers for the values that `config set` takes from the command line. Each gives the value or
// the exact message shown to the user. The number readers accept only the plain decimal forms
// described with each, whatever the process's locale.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glimra/settings.h"

namespace glimra {

// "true", "1", "on" and "false", "0", "off", exactly; else "invalid boolean {text}".
std::expected<bool, std::string> parse_boolean(std::string_view text);

// Comma-separated period names, each trimmed of white space. Empty or blank text is the empty
// list; an empty piece (",day") is an unknown period with an empty name.
std::expected<std::vector<Period>, std::string> parse_period_list(std::string_view text);

// Decimal digits with an optional leading "+". Messages: "cannot parse integer from empty
// string", "invalid digit found in string", "number too large to fit in target type".
std::expected<std::uint8_t, std::string> parse_u8(std::string_view text);
std::expected<std::uint16_t, std::string> parse_u16(std::string_view text);

// Optional sign, then digits with an optional point ("5." and ".5" but not "."), an optional
// exponent, or one of inf, infinity, nan in any case. Too large a magnitude reads as infinity,
// too small as zero. Messages: "cannot parse float from empty string", "invalid float literal".
std::expected<double, std::string> parse_float(std::string_view text);

// As parse_float, with the empty text and "null" meaning "no value".
std::expected<std::optional<double>, std::string> parse_optional_float(std::string_view text);

// Both coordinates at once, "latitude, longitude", the only way to give a first location or to
// clear one, since each coordinate alone must agree with the other. Empty text or "off" (any
// case) clears both. The settings screen's Location editor reads its text with this too, so its
// messages are the editor's: "Use latitude, longitude", "Invalid latitude", "Invalid longitude".
// Ranges are left to validation; `solar` is unchanged on failure.
std::expected<void, std::string> set_location(SolarSettings& solar, std::string_view text);

}  // namespace glimra
