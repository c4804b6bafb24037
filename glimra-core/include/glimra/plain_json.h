#pragma once

// A quick reader for the plain JSON that settings files are made of. nlohmann's parser spends
// most of the time of a short `glimra status` on a file with a full check-in log; this reader
// builds the very value nlohmann::json::parse would, several times faster, and gives up on
// anything it is not sure of: \u escapes, integers beyond 64 bits, numbers out of the range of
// a double, a byte order mark, nesting deeper than 64 levels, and every error. Those texts go
// to nlohmann's parser, which also words the errors.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace glimra {

std::optional<nlohmann::json> parse_plain_json(std::string_view text);

}  // namespace glimra
