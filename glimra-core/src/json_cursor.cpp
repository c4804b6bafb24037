#include "json_cursor.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace glimra {
namespace {

using Json = nlohmann::json;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The bytes a string copies as they are: printable ASCII but the quote and the backslash. One
// table look-up per byte, as the four comparisons cost most of reading a long check-in log.
constexpr std::array<bool, 256> kPlainAscii = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

bool is_plain_ascii(unsigned char c) { return kPlainAscii[c]; }

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes of the UTF-8 sequence at the start of `bytes`, under the same rules as nlohmann's
// reader (no overlong forms, no surrogates, nothing above U+10FFFF); 0 when it is not one.
std::size_t utf8_length(std::string_view bytes) {
  const auto at = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  const unsigned char lead = at(0);
  const unsigned char second = at(1);
  if (lead >= 0xC2 && lead <= 0xDF) return is_continuation(second) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return second >= low && second <= high && is_continuation(at(2)) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return second >= low && second <= high && is_continuation(at(2)) && is_continuation(at(3))
               ? 4
               : 0;
  }
  return 0;
}

}  // namespace

void JsonCursor::skip_digits() {
  while (is_digit(peek())) ++at_;
}

bool JsonCursor::string(std::string& out) {
  ++at_;  // the opening quote
  std::size_t run = at_;
  for (;;) {
    const char* const end = text_.data() + text_.size();
    const char* plain = text_.data() + at_;
    while (plain != end && is_plain_ascii(static_cast<unsigned char>(*plain))) ++plain;
    at_ = static_cast<std::size_t>(plain - text_.data());
    if (plain == end) return false;
    const auto c = static_cast<unsigned char>(text_[at_]);
    if (c == '"') {
      out.append(text_.substr(run, at_ - run));
      ++at_;
      return true;
    }
    if (c == '\\') {
      out.append(text_.substr(run, at_ - run));
      ++at_;
      switch (peek()) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        default: return false;  // \u and anything unknown
      }
      run = ++at_;
      continue;
    }
    if (c < 0x20) return false;
    const std::size_t length = utf8_length(text_.substr(at_));
    if (length == 0) return false;
    at_ += length;
  }
}

bool JsonCursor::number(Json& out) {
  const std::size_t start = at_;
  const bool negative = take('-');
  if (!take('0')) {
    if (!is_digit(peek())) return false;
    skip_digits();
  }
  bool floating = false;
  if (take('.')) {
    if (!is_digit(peek())) return false;
    skip_digits();
    floating = true;
  }
  if (take('e') || take('E')) {
    if (!take('+')) take('-');
    if (!is_digit(peek())) return false;
    skip_digits();
    floating = true;
  }
  const char* first = text_.data() + start;
  const char* last = text_.data() + at_;
  if (!floating) {
    if (negative) {
      std::int64_t value = 0;
      const auto [end, error] = std::from_chars(first, last, value);
      if (error != std::errc{} || end != last) return false;
      out = Json::number_integer_t{value};
    } else {
      std::uint64_t value = 0;
      const auto [end, error] = std::from_chars(first, last, value);
      if (error != std::errc{} || end != last) return false;
      out = Json::number_unsigned_t{value};
    }
    return true;
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc{} || end != last || !std::isfinite(value)) return false;
  // A value that comes out as zero must have been written as zero, not lost below the range.
  if (value == 0.0) {
    for (const char* digit = first; digit != last && *digit != 'e' && *digit != 'E'; ++digit) {
      if (*digit >= '1' && *digit <= '9') return false;
    }
  }
  out = value;
  return true;
}

}  // namespace glimra
