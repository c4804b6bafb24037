#pragma once

// The JSON writer. Parsing stays with nlohmann; writing is ours because the settings file and the
// status report need exact layouts and one number format:
//   shortest digits that read back to the same double, always with a point or an exponent
//   (84.0, 0.00001, 1e-7, 1.5e-7, 1e16), null for non-finite values.
// Members are written in the order the value holds them: nlohmann::ordered_json keeps insertion
// order, nlohmann::json sorts keys by bytes.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace glimra {

std::string format_json_number(double value);

// Appends the quoted, escaped string: \" \\ \b \f \n \r \t, \u00xx (lower case) for other
// control characters, U+FFFD for each ill-formed UTF-8 sequence, everything else as it is. Every
// string the writer writes, keys included, goes through here.
void append_json_string(std::string& out, std::string_view text);

// Two spaces per level, ": " after keys, "[]" and "{}" for empty containers, no final line feed.
std::string to_pretty_json_text(const nlohmann::json& value);
std::string to_pretty_json_text(const nlohmann::ordered_json& value);

// One line, no spaces.
std::string to_compact_json_text(const nlohmann::json& value);
std::string to_compact_json_text(const nlohmann::ordered_json& value);

}  // namespace glimra
