// The readers of `config set` values on any text. The first byte picks the reader, the rest is
// the value. Besides never crashing: the number readers agree with the C library on every value
// they accept (and accept every decimal literal it reads whole), refusals carry the documented
// messages, and a setting that applies and validates survives the settings file unchanged.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/config_commands.h"
#include "fuzz_support.h"
#include "glimra/config_values.h"
#include "glimra/settings_file.h"
#include "glimra/utf8.h"

namespace {

using namespace glimra;

// Every key `config set` takes, and one it refuses.
const std::vector<std::string>& fuzzed_keys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> keys = config_set_keys();
    keys.emplace_back("timeZone");
    return keys;
  }();
  return keys;
}

void check_boolean(std::string_view text) {
  const auto value = parse_boolean(text);
  if (!value) {
    fuzz::require(value.error() == "invalid boolean " + std::string{text}, "boolean message");
    return;
  }
  const bool known = text == "true" || text == "1" || text == "on" || text == "false" ||
                     text == "0" || text == "off";
  fuzz::require(known, "only the six boolean words read");
}

void check_period_list(std::string_view text) {
  const auto periods = parse_period_list(text);
  if (!periods) {
    fuzz::require(periods.error().starts_with("unknown period "), "period message");
    return;
  }
  if (trim_unicode_white_space(text).empty()) {
    fuzz::require(periods->empty(), "a blank list is empty");
    return;
  }
  const auto commas = static_cast<std::size_t>(std::ranges::count(text, ','));
  fuzz::require(periods->size() == commas + 1, "one period per piece");
}

// The value of plain digits after an optional "+", or nothing.
std::optional<std::uint64_t> reference_unsigned(std::string_view text, std::uint64_t max) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > max) return std::nullopt;
  }
  return value;
}

template <typename Parse>
void check_unsigned(std::string_view text, Parse parse, std::uint64_t max) {
  const auto value = parse(text);
  const auto reference = reference_unsigned(text, max);
  fuzz::require(value.has_value() == reference.has_value(), "integer reader agrees");
  if (value) {
    fuzz::require(*value == *reference, "integer value agrees");
    return;
  }
  const std::string& message = value.error();
  fuzz::require(message == "cannot parse integer from empty string" ||
                    message == "invalid digit found in string" ||
                    message == "number too large to fit in target type",
                "integer message");
}

// strtod on a text made only of decimal characters, when it reads the whole text.
std::optional<double> reference_decimal(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

void check_float(std::string_view text) {
  const auto value = parse_float(text);
  const std::string owned{text};
  const auto reference = reference_decimal(owned);
  if (reference) {
    fuzz::require(value.has_value(), "every decimal literal reads");
    fuzz::require(*value == *reference || (std::isnan(*value) && std::isnan(*reference)),
                  "float value agrees with strtod");
  }
  if (value) {
    if (reference) return;
    // Not a decimal literal: then one of the words, with an optional sign.
    fuzz::require(std::isinf(*value) || std::isnan(*value), "only the words read otherwise");
    return;
  }
  fuzz::require(value.error() == "cannot parse float from empty string" ||
                    value.error() == "invalid float literal",
                "float message");
}

void check_optional_float(std::string_view text) {
  const auto value = parse_optional_float(text);
  if (text.empty() || text == "null") {
    fuzz::require(value.has_value() && !value->has_value(), "empty and null mean no value");
    return;
  }
  const auto plain = parse_float(text);
  fuzz::require(value.has_value() == plain.has_value(), "optional reader agrees");
}

// What `config set` does with the value, then the round trip through the file.
void check_apply(std::string_view key, std::string_view text) {
  Settings settings;
  if (!apply_setting(settings, key, text)) return;
  if (!validate_settings(settings) || !is_valid_utf8(text)) return;
  const auto again = decode_settings(encode_settings(settings), "config.json");
  fuzz::require(again.has_value(), "a valid setting is written readably");
  fuzz::require(*again == settings, "a valid setting survives the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view text = fuzz::as_text(data + 1, size - 1);
  switch (choice % 8) {
    case 0:
      check_boolean(text);
      break;
    case 1:
      check_period_list(text);
      break;
    case 2:
      check_unsigned(text, parse_u8, 255);
      break;
    case 3:
      check_unsigned(text, parse_u16, 65535);
      break;
    case 4:
      check_float(text);
      break;
    case 5:
      check_optional_float(text);
      break;
    default:
      check_apply(fuzzed_keys()[(choice / 8) % fuzzed_keys().size()], text);
      break;
  }
  return 0;
}
