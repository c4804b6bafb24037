/*
 * Turns nlohmann values into JSON text, pretty or compact, for both the sorted and the ordered
 * kind of object. The public document writers go through to_json_text, and append_value walks the
 * value recursively, adding to one shared output string; append_container handles brackets, commas
 * and line breaks and calls back for what the container holds. Doubles are laid out by
 * append_json_number from their shortest round-trip digits, and strings and object keys alike are
 * escaped by append_json_string. A binary or discarded value ends in internal_failure.
 */
#include "glimra/json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "glimra/internal_failure.h"
#include "glimra/utf8.h"

namespace glimra {
namespace {

// The shortest round-trip digits of a finite, positive value and its decimal exponent, read from
// std::to_chars' scientific form ("d.ddde±xx"): value = 0.d1…dn × 10^point.
struct ShortestDigits {
  // A double needs at most 17 significant digits to round-trip, so 24 places are enough.
  std::array<char, 24> buffer{};
  std::size_t count = 0;
  int point = 0;

  // A view into this struct's own buffer, so the struct must outlive it.
  std::string_view digits() const { return {buffer.data(), count}; }
};

// 12.34 comes from to_chars as "1.234e+01": the digits become "1234", and the exponent 1 becomes
// point 2, since the value is also 0.1234 × 10^2.
ShortestDigits shortest_digits(double positive) {
  std::array<char, 32> text{};
  const char* end =
      std::to_chars(text.data(), text.data() + text.size(), positive, std::chars_format::scientific)
          .ptr;
  ShortestDigits out;
  const char* c = text.data();
  for (; *c != 'e'; ++c) {
    if (*c != '.') out.buffer[out.count++] = *c;
  }
  ++c;
  // from_chars accepts a minus sign but not a plus, so the plus has to be stepped over or the
  // exponent would stay 0.
  if (*c == '+') ++c;
  int exponent = 0;
  std::from_chars(c, end, exponent);
  out.point = exponent + 1;
  return out;
}

void append_decimal(std::string& out, auto integer) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), integer);
  out.append(buffer.data(), result.ptr);
}

void append_indent(std::string& out, int level) {
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

void append_hex_escape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 0x0f];
}

void append_json_number(std::string& out, double value) {
  // JSON has no text for infinity or not-a-number, and shortest_digits would find no 'e' to stop
  // at in them.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // signbit also catches negative zero, which a comparison with 0 would miss: it comes out as
  // "-0.0".
  if (std::signbit(value)) out += '-';
  const ShortestDigits shortest = shortest_digits(std::abs(value));
  const std::string_view digits = shortest.digits();
  const int count = static_cast<int>(digits.size());
  const int point = shortest.point;

  // 86400.0 has digits "864" and point 5, so two zeros are added; zero has the digit "0" and point
  // 1 and gives "0.0". The ".0" keeps a reader from taking the number for an integer.
  if (count <= point && point <= 16) {  // a whole number: 84.0, 86400.0
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
    out += ".0";
  } else if (0 < point && point <= 16) {  // the point inside the digits: 12.34
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (-5 < point && point <= 0) {  // a small fraction: 0.00001
    // 0.00001 has point -4: four zeros, then "1".
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {  // exponent form: 1e-7, 1.5e-7, 1e16, 1.234e17
    out += digits[0];
    if (count > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    // One digit stands before the point here, so the exponent is one less than `point`: 1.5e-7 has
    // point -6.
    append_decimal(out, point - 1);
  }
}

enum class Layout { Pretty, Compact };

template <typename Json>
void append_value(std::string& out, const Json& value, Layout layout, int level);

// Writes "{…}" or "[…]": members or elements one per line (pretty) or back to back (compact).
template <typename Items, typename AppendItem>
void append_container(std::string& out, const Items& items, char open, char close, Layout layout,
                      int level, AppendItem append_item) {
  out += open;
  // An empty container stays "{}" or "[]" in the pretty layout too.
  if (items.empty()) {
    out += close;
    return;
  }
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    if (layout == Layout::Pretty) {
      out += '\n';
      append_indent(out, level + 1);
    }
    append_item(item);
  }
  if (layout == Layout::Pretty) {
    out += '\n';
    // The closing bracket is indented like the container itself, one level shallower than its
    // items.
    append_indent(out, level);
  }
  out += close;
}

template <typename Json>
void append_value(std::string& out, const Json& value, Layout layout, int level) {
  using Type = typename Json::value_t;
  switch (value.type()) {
    case Type::null:
      out += "null";
      return;
    case Type::boolean:
      out += value.template get<bool>() ? "true" : "false";
      return;
    case Type::number_integer:
      append_decimal(out, value.template get<std::int64_t>());
      return;
    // Kept apart from the signed kind so that values above the int64 maximum print whole.
    case Type::number_unsigned:
      append_decimal(out, value.template get<std::uint64_t>());
      return;
    case Type::number_float:
      append_json_number(out, value.template get<double>());
      return;
    case Type::string:
      append_json_string(out, value.template get_ref<const typename Json::string_t&>());
      return;
    case Type::object: {
      const auto& members = value.template get_ref<const typename Json::object_t&>();
      append_container(out, members, '{', '}', layout, level, [&](const auto& member) {
        append_json_string(out, member.first);
        out += layout == Layout::Pretty ? ": " : ":";
        append_value(out, member.second, layout, level + 1);
      });
      return;
    }
    case Type::array: {
      const auto& elements = value.template get_ref<const typename Json::array_t&>();
      append_container(out, elements, '[', ']', layout, level, [&](const Json& element) {
        append_value(out, element, layout, level + 1);
      });
      return;
    }
    case Type::binary:
    case Type::discarded:
      break;
  }
  // Only parsing produces these kinds, and nothing we write comes from a failed parse.
  internal_failure("JSON writer: value has no JSON text");
}

template <typename Json>
std::string to_json_text(const Json& value, Layout layout) {
  std::string out;
  append_value(out, value, layout, 0);
  return out;
}

}  // namespace

std::string format_json_number(double value) {
  std::string out;
  append_json_number(out, value);
  return out;
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    const char c = text[offset];
    if (static_cast<unsigned char>(c) >= 0x80) {
      // JSON text is UTF-8, and a reader refuses the whole document over one stray byte (a file
      // name in another encoding, say): each ill-formed sequence becomes U+FFFD.
      if (const auto decoded = decode_utf8_at(text, offset)) {
        out.append(text.substr(offset, decoded->length));
        // The loop's own ++offset steps over the last byte of the sequence.
        offset += decoded->length - 1;
      } else {
        out.append(kReplacementCharacter);
        offset += ill_formed_utf8_length(text, offset) - 1;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          append_hex_escape(out, static_cast<unsigned char>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string to_pretty_json_text(const nlohmann::json& value) {
  return to_json_text(value, Layout::Pretty);
}

// ordered_json keeps its members in insertion order, where nlohmann::json sorts them by key; the
// text follows the order the value has.
std::string to_pretty_json_text(const nlohmann::ordered_json& value) {
  return to_json_text(value, Layout::Pretty);
}

std::string to_compact_json_text(const nlohmann::json& value) {
  return to_json_text(value, Layout::Compact);
}

std::string to_compact_json_text(const nlohmann::ordered_json& value) {
  return to_json_text(value, Layout::Compact);
}

}  // namespace glimra
