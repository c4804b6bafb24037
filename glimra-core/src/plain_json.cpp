#include "glimra/plain_json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace glimra {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxDepth = 64;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Json> read();

 private:
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  void skip_space() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++at_;
    }
  }
  void skip_digits() {
    while (is_digit(peek())) ++at_;
  }

  bool scalar(Json& out);
  bool string(std::string& out);
  bool number(Json& out);
  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // Where the next member or element of `container` goes; for an object, after its key.
  Json* next_slot(Json& container);

  std::string_view text_;
  std::size_t at_ = 0;
};

std::optional<Json> Reader::read() {
  Json root;
  std::vector<Json*> open;  // containers being filled, innermost last
  Json* slot = &root;
  for (;;) {
    skip_space();
    const char c = peek();
    if (c == '{' || c == '[') {
      if (open.size() == kMaxDepth) return std::nullopt;
      ++at_;
      *slot = c == '{' ? Json::object() : Json::array();
      skip_space();
      if (!take(c == '{' ? '}' : ']')) {
        open.push_back(slot);
        slot = next_slot(*slot);
        if (!slot) return std::nullopt;
        continue;
      }
    } else if (!scalar(*slot)) {
      return std::nullopt;
    }

    // A value is complete: close what ends here, then go on with the next member or element.
    for (;;) {
      skip_space();
      if (open.empty()) {
        if (at_ != text_.size()) return std::nullopt;
        return root;
      }
      Json& container = *open.back();
      if (take(',')) {
        slot = next_slot(container);
        if (!slot) return std::nullopt;
        break;
      }
      if (!take(container.is_object() ? '}' : ']')) return std::nullopt;
      open.pop_back();
    }
  }
}

Json* Reader::next_slot(Json& container) {
  if (container.is_array()) {
    container.push_back(nullptr);
    return &container.back();
  }
  skip_space();
  std::string key;
  if (peek() != '"' || !string(key)) return nullptr;
  skip_space();
  if (!take(':')) return nullptr;
  // A key given twice keeps its last value, as in nlohmann's reader.
  return &container[std::move(key)];
}

bool Reader::scalar(Json& out) {
  switch (peek()) {
    case '"': {
      std::string text;
      if (!string(text)) return false;
      out = std::move(text);
      return true;
    }
    case 't': out = true; return literal("true");
    case 'f': out = false; return literal("false");
    case 'n': out = nullptr; return literal("null");
    default: return number(out);
  }
}

bool Reader::string(std::string& out) {
  ++at_;  // the opening quote
  std::size_t run = at_;
  while (at_ < text_.size()) {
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
    if (c < 0x80) {
      ++at_;
      continue;
    }
    const std::size_t length = utf8_length(text_.substr(at_));
    if (length == 0) return false;
    at_ += length;
  }
  return false;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, kept in the same kind as nlohmann keeps it:
// digits alone are unsigned, with a sign signed, with a fraction or exponent a double.
bool Reader::number(Json& out) {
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

}  // namespace

std::optional<nlohmann::json> parse_plain_json(std::string_view text) {
  return Reader(text).read();
}

}  // namespace glimra
