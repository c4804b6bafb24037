#include "glimra/config_values.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "glimra/utf8.h"

namespace glimra {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

template <typename Unsigned>
std::expected<Unsigned, std::string> parse_unsigned(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  if (text.front() == '+') text.remove_prefix(1);
  // A lone "+" is a malformed number, not an empty one.
  if (text.empty()) return std::unexpected("invalid digit found in string");
  constexpr unsigned max = std::numeric_limits<Unsigned>::max();
  unsigned value = 0;
  // Left to right, so the first fault met decides the message ("300x" is too large for 8 bits,
  // "3x00" has an invalid digit).
  for (const char c : text) {
    if (!is_digit(c)) return std::unexpected("invalid digit found in string");
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > max) return std::unexpected("number too large to fit in target type");
  }
  return static_cast<Unsigned>(value);
}

std::optional<double> special_value(std::string_view text) {
  if (equals_ignoring_ascii_case(text, "inf") || equals_ignoring_ascii_case(text, "infinity")) {
    return std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_ascii_case(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
  return std::nullopt;
}

// The decimal exponent of the first significant digit of a well-formed unsigned decimal text
// (1 for "12.5", -3 for "0.001", 2 for "1e2"). Only its sign matters, to tell an overflow from
// an underflow, so the exponent saturates far beyond any double.
long long leading_digit_exponent(std::string_view text) {
  constexpr long long kExponentCap = 1'000'000'000'000;
  const std::size_t exponent_mark = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, exponent_mark);
  long long exponent = 0;
  if (exponent_mark != std::string_view::npos) {
    std::string_view digits = text.substr(exponent_mark + 1);
    const bool negative = digits.front() == '-';
    if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
    for (const char c : digits) exponent = std::min(exponent * 10 + (c - '0'), kExponentCap);
    if (negative) exponent = -exponent;
  }
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first_significant = mantissa.find_first_of("123456789");
  if (first_significant < point) {
    return exponent + static_cast<long long>(point - first_significant) - 1;
  }
  return exponent - static_cast<long long>(first_significant - point);
}

// Digits with an optional point and at least one digit, then an optional exponent.
bool is_decimal_literal(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  const auto skip_digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i - start;
  };
  digits += skip_digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += skip_digits();
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (skip_digits() == 0) return false;
  }
  return i == text.size();
}

std::optional<double> unsigned_decimal_value(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone when the nearest double is infinite or zero.
    if (leading_digit_exponent(text) >= 0) return std::numeric_limits<double>::infinity();
    return 0.0;
  }
  if (error != std::errc{}) return std::nullopt;
  return value;
}

}  // namespace

std::expected<bool, std::string> parse_boolean(std::string_view text) {
  if (text == "true" || text == "1" || text == "on") return true;
  if (text == "false" || text == "0" || text == "off") return false;
  return std::unexpected("invalid boolean " + std::string(text));
}

std::expected<std::vector<Period>, std::string> parse_period_list(std::string_view text) {
  std::vector<Period> periods;
  if (trim_unicode_white_space(text).empty()) return periods;
  for (std::size_t start = 0;;) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view name = trim_unicode_white_space(text.substr(start, comma - start));
    const auto period = enum_from_text<Period>(name);
    if (!period) return std::unexpected("unknown period " + std::string(name));
    periods.push_back(*period);
    if (comma == text.size()) return periods;
    start = comma + 1;
  }
}

std::expected<std::uint8_t, std::string> parse_u8(std::string_view text) {
  return parse_unsigned<std::uint8_t>(text);
}

std::expected<std::uint16_t, std::string> parse_u16(std::string_view text) {
  return parse_unsigned<std::uint16_t>(text);
}

std::expected<double, std::string> parse_float(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse float from empty string");
  const bool negative = text.front() == '-';
  if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
  // from_chars takes no "+" and would also take "nan(...)", so the sign and the words are read
  // here and only a checked decimal literal reaches it.
  std::optional<double> value = special_value(text);
  if (!value && is_decimal_literal(text)) value = unsigned_decimal_value(text);
  if (!value) return std::unexpected("invalid float literal");
  return negative ? -*value : *value;
}

std::expected<std::optional<double>, std::string> parse_optional_float(std::string_view text) {
  if (text.empty() || text == "null") return std::nullopt;
  return parse_float(text);
}

std::expected<void, std::string> set_location(SolarSettings& solar, std::string_view text) {
  const std::string_view trimmed = trim_unicode_white_space(text);
  if (trimmed.empty() || equals_ignoring_ascii_case(trimmed, "off")) {
    solar.latitude.reset();
    solar.longitude.reset();
    return {};
  }
  const std::size_t comma = trimmed.find(',');
  if (comma == std::string_view::npos) return std::unexpected("Use latitude, longitude");
  const auto latitude = parse_float(trim_unicode_white_space(trimmed.substr(0, comma)));
  if (!latitude) return std::unexpected("Invalid latitude");
  const auto longitude = parse_float(trim_unicode_white_space(trimmed.substr(comma + 1)));
  if (!longitude) return std::unexpected("Invalid longitude");
  solar.latitude = *latitude;
  solar.longitude = *longitude;
  return {};
}

}  // namespace glimra
