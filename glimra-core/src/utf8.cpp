/*
 * Decodes UTF-8 strictly and builds validation, repair, counting and trimming on that one decoder.
 * The scans walk a byte offset from front to back and advance by the decoded length. Where nothing
 * decodes, validation stops, repair skips the ill-formed sequence as a unit, and counting and
 * trimming step a single byte. No state is kept between calls.
 */
#include "glimra/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace glimra {

// An empty result means either the end of the text or an ill-formed sequence, so callers that need
// to tell them apart check the offset first.
std::optional<DecodedCodePoint> decode_utf8_at(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return DecodedCodePoint{lead, 1};

  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  // The subtraction cannot wrap, because the offset was found to be below the size above.
  if (text.size() - offset < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (byte(i) & 0x3F);
  }
  // The bit patterns alone let overlong forms through: C0 AF yields 0x2F, which is below the
  // two-byte minimum of 0x80.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return DecodedCodePoint{value, length};
}

namespace {

// Eight ASCII bytes at `offset`.
bool ascii_word_at(std::string_view text, std::size_t offset) {
  // Needs an offset no greater than the size, or the unsigned difference wraps; the loops that
  // call this keep to it.
  if (text.size() - offset < 8) return false;
  std::uint64_t word;
  // Copying avoids an unaligned read, and the mask tests the top bit of every byte, so byte order
  // does not matter.
  std::memcpy(&word, text.data() + offset, 8);
  return (word & 0x8080808080808080) == 0;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    // ASCII runs are the common case in settings files: eight bytes at a time.
    if (ascii_word_at(text, offset)) {
      offset += 8;
      continue;
    }
    if (static_cast<unsigned char>(text[offset]) < 0x80) {
      ++offset;
      continue;
    }
    const auto decoded = decode_utf8_at(text, offset);
    if (!decoded) return false;
    offset += decoded->length;
  }
  return true;
}

// Expects an offset inside the text where decoding has failed. E2 82 41 gives 2, leaving the 41 to
// be read as a letter, while ED A0 80 gives 1 because A0 is above the limit for ED.
std::size_t ill_formed_utf8_length(std::string_view text, std::size_t offset) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
  const unsigned char lead = byte(0);
  // The bytes a lead allows second: the narrower ranges shut out overlong forms, surrogates and
  // values above U+10FFFF at the earliest byte that shows them.
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  std::size_t taken = 1;
  while (taken < length && offset + taken < text.size()) {
    const unsigned char next = byte(taken);
    if (next < low || next > high) break;
    ++taken;
    // Only the second byte has a narrowed range; later ones take any continuation byte.
    low = 0x80;
    high = 0xBF;
  }
  return taken;
}

void append_valid_utf8(std::string& out, std::string_view text) {
  std::size_t run_start = 0;  // the well-formed bytes since the last replacement
  for (std::size_t offset = 0; offset < text.size();) {
    if (ascii_word_at(text, offset)) {
      offset += 8;
    } else if (static_cast<unsigned char>(text[offset]) < 0x80) {
      ++offset;
    } else if (const auto decoded = decode_utf8_at(text, offset)) {
      offset += decoded->length;
    } else {
      // Well-formed bytes are copied in one piece, up to the bad sequence, before its replacement
      // goes in.
      out.append(text.substr(run_start, offset - run_start));
      out.append(kReplacementCharacter);
      offset += ill_formed_utf8_length(text, offset);
      run_start = offset;
    }
  }
  out.append(text.substr(run_start));
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_valid_utf8(out, text);
  return out;
}

// Ill-formed bytes count one each, so E2 82 41 counts 3, although repair would turn it into two
// code points.
std::size_t count_code_points(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t offset = 0; offset < text.size(); ++count) {
    const auto decoded = decode_utf8_at(text, offset);
    offset += decoded ? decoded->length : 1;
  }
  return count;
}

bool is_unicode_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;  // en quad to hair space
  }
}

std::string_view trim_unicode_white_space(std::string_view text) {
  // The size serves as the mark for no visible character found yet, since no real offset reaches
  // it.
  std::size_t first = text.size();
  std::size_t past_last = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const auto decoded = decode_utf8_at(text, offset);
    const std::size_t length = decoded ? decoded->length : 1;
    // Ill-formed bytes count as content and are never trimmed away.
    if (!decoded || !is_unicode_white_space(decoded->value)) {
      if (first == text.size()) first = offset;
      past_last = offset + length;
    }
    offset += length;
  }
  if (first == text.size()) return text.substr(0, 0);
  return text.substr(first, past_last - first);
}

// Only the first argument is folded, so a capital letter in the second never matches.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  return std::ranges::equal(text, lower, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

}  // namespace glimra
