#include "input_decoder.h"

#include <algorithm>
#include <array>

#include "code_point.h"

namespace glimra::term {
namespace {

constexpr char kEsc = '\x1b';
// Longer than any key sequence; a longer run without a final byte is noise, not a key.
constexpr std::size_t kMaxSequence = 64;

DecodeResult complete(KeyEvent event, std::size_t length) {
  return {DecodeStatus::Complete, event, length};
}
DecodeResult need_more() { return {DecodeStatus::NeedMore, {}, 0}; }
DecodeResult invalid(std::size_t length) { return {DecodeStatus::Invalid, {}, length}; }

// In raw mode the Enter key sends CR; LF comes from Ctrl+J, which must not act as Enter.
KeyEvent ascii_key(unsigned char byte) {
  switch (byte) {
    case '\r': return special_key(KeyCode::Enter);
    case '\t': return special_key(KeyCode::Tab);
    case 0x7F:
    case 0x08: return special_key(KeyCode::Backspace);
    case 0x00: return char_key(' ', {.ctrl = true});
    default: break;
  }
  if (byte <= 0x1A) return char_key(U'a' + (byte - 1), {.ctrl = true});
  if (byte >= 0x1C && byte <= 0x1F) return char_key(U'4' + (byte - 0x1C), {.ctrl = true});
  return char_key(byte);
}

// A UTF-8 character, or how far the bytes are from being one. Malformed input is skipped one
// byte at a time, so that the next well-formed character still comes through.
DecodeResult decode_utf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0) return invalid(1);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return need_more();
    const auto byte = static_cast<unsigned char>(bytes[i]);
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (i == 1 && lead == 0xE0) low = 0xA0;   // overlong
    if (i == 1 && lead == 0xED) high = 0x9F;  // surrogates
    if (i == 1 && lead == 0xF0) low = 0x90;   // overlong
    if (i == 1 && lead == 0xF4) high = 0x8F;  // above U+10FFFF
    if (byte < low || byte > high) return invalid(1);
  }
  return complete(char_key(code_point_at(bytes, 0)->value), length);
}

// The numbers of a CSI sequence: fields separated by ';', each with sub-numbers separated by
// ':'. Empty numbers are absent.
struct Parameters {
  static constexpr std::size_t kFields = 4;
  static constexpr std::size_t kSubs = 3;
  std::array<std::array<std::optional<std::uint32_t>, kSubs>, kFields> numbers{};
  std::size_t fields = 0;

  std::optional<std::uint32_t> get(std::size_t field, std::size_t sub = 0) const {
    return numbers[field][sub];
  }
};

std::optional<Parameters> parse_parameters(std::string_view text) {
  Parameters parameters;
  if (text.empty()) return parameters;
  std::size_t field = 0;
  std::size_t sub = 0;
  parameters.fields = 1;
  for (const char c : text) {
    if (c == ';') {
      if (++field >= Parameters::kFields) return std::nullopt;
      sub = 0;
      parameters.fields = field + 1;
    } else if (c == ':') {
      if (++sub >= Parameters::kSubs) return std::nullopt;
    } else if (c >= '0' && c <= '9') {
      auto& number = parameters.numbers[field][sub];
      const std::uint32_t value = number.value_or(0) * 10 + static_cast<std::uint32_t>(c - '0');
      if (value > 0x10FFFF) return std::nullopt;
      number = value;
    } else {
      return std::nullopt;  // private markers (<, =, >, ?): replies and mouse reports, not keys
    }
  }
  return parameters;
}

// The modifier number is one more than a bit set: shift 1, alt 2, ctrl 4, super 8. Lock states
// and the rarer modifiers are left out, so Num Lock does not turn j into another key.
KeyModifiers modifiers_from(std::optional<std::uint32_t> number) {
  const std::uint32_t bits = number.value_or(1) > 0 ? number.value_or(1) - 1 : 0;
  return KeyModifiers{.shift = (bits & 1) != 0,
                      .alt = (bits & 2) != 0,
                      .ctrl = (bits & 4) != 0,
                      .super = (bits & 8) != 0};
}

KeyKind kind_from(std::optional<std::uint32_t> number) {
  if (number == 2u) return KeyKind::Repeat;
  if (number == 3u) return KeyKind::Release;
  return KeyKind::Press;
}

std::optional<KeyEvent> letter_key(char final) {
  switch (final) {
    case 'A': return special_key(KeyCode::Up);
    case 'B': return special_key(KeyCode::Down);
    case 'C': return special_key(KeyCode::Right);
    case 'D': return special_key(KeyCode::Left);
    case 'H': return special_key(KeyCode::Home);
    case 'F': return special_key(KeyCode::End);
    case 'P': return function_key(1);
    case 'Q': return function_key(2);
    case 'R': return function_key(3);
    case 'S': return function_key(4);
    case 'Z': return special_key(KeyCode::Tab, {.shift = true});
    default: return std::nullopt;
  }
}

// The numbers of CSI number ~, as xterm, rxvt, the Linux console and the keyboard protocol
// send them.
std::optional<KeyEvent> tilde_key(std::uint32_t number) {
  if (number == 1 || number == 7) return special_key(KeyCode::Home);
  if (number == 4 || number == 8) return special_key(KeyCode::End);
  if (number == 2) return special_key(KeyCode::Insert);
  if (number == 3) return special_key(KeyCode::Delete);
  if (number == 5) return special_key(KeyCode::PageUp);
  if (number == 6) return special_key(KeyCode::PageDown);
  const auto function = [](std::uint32_t n) { return function_key(static_cast<std::uint8_t>(n)); };
  if (number >= 11 && number <= 15) return function(number - 10);
  if (number >= 17 && number <= 21) return function(number - 11);
  if (number >= 23 && number <= 24) return function(number - 12);
  return std::nullopt;
}

// Key numbers of the keyboard protocol: Unicode code points for text keys, a few C0 codes for
// the keys that have them, and private-use numbers for the keypad and other functional keys.
std::optional<KeyEvent> protocol_key(std::uint32_t code) {
  switch (code) {
    case 27: return special_key(KeyCode::Esc);
    case 13: return special_key(KeyCode::Enter);
    case 9: return special_key(KeyCode::Tab);
    case 8:
    case 127: return special_key(KeyCode::Backspace);
    // The keypad, reported apart from the main keys.
    case 57414: return special_key(KeyCode::Enter);
    case 57417: return special_key(KeyCode::Left);
    case 57418: return special_key(KeyCode::Right);
    case 57419: return special_key(KeyCode::Up);
    case 57420: return special_key(KeyCode::Down);
    case 57421: return special_key(KeyCode::PageUp);
    case 57422: return special_key(KeyCode::PageDown);
    case 57423: return special_key(KeyCode::Home);
    case 57424: return special_key(KeyCode::End);
    case 57425: return special_key(KeyCode::Insert);
    case 57426: return special_key(KeyCode::Delete);
    case 57409: return char_key('.');
    case 57410: return char_key('/');
    case 57411: return char_key('*');
    case 57412: return char_key('-');
    case 57413: return char_key('+');
    case 57415: return char_key('=');
    default: break;
  }
  if (code >= 57399 && code <= 57408) return char_key(U'0' + (code - 57399));
  const bool private_use = code >= 0xE000 && code <= 0xF8FF;
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (code < 0x20 || private_use || surrogate || code > 0x10FFFF) return std::nullopt;
  return char_key(code);
}

void apply_modifiers(KeyEvent& key, std::optional<std::uint32_t> modifiers_number,
                     std::optional<std::uint32_t> kind_number) {
  const KeyModifiers modifiers = modifiers_from(modifiers_number);
  key.modifiers.shift = key.modifiers.shift || modifiers.shift;
  key.modifiers.alt = modifiers.alt;
  key.modifiers.ctrl = modifiers.ctrl;
  key.modifiers.super = modifiers.super;
  key.kind = kind_from(kind_number);
}

// CSI keys: CSI number ; modifiers[:kind] ~, CSI 1 ; modifiers[:kind] letter, and the
// protocol's CSI code[:shifted] ; modifiers[:kind] u.
std::optional<KeyEvent> csi_key(const Parameters& parameters, char final) {
  std::optional<KeyEvent> key;
  if (final == '~') {
    key = tilde_key(parameters.get(0).value_or(0));
  } else if (final == 'u') {
    if (const auto code = parameters.get(0)) key = protocol_key(*code);
  } else {
    key = letter_key(final);
  }
  if (!key) return std::nullopt;
  apply_modifiers(*key, parameters.get(1, 0), parameters.get(1, 1));
  // With shift held, the protocol may name the shifted character as the first alternate.
  const auto shifted = parameters.get(0, 1);
  if (final == 'u' && key->code == KeyCode::Char && key->modifiers.shift && shifted) {
    if (const auto alternate = protocol_key(*shifted)) key->character = alternate->character;
  }
  return key;
}

// SS3 keys carry no key number; a field, if any, holds the modifiers (ESC O 5 A on older
// terminals, ESC O 1 ; 5 A on some others).
std::optional<KeyEvent> ss3_key(const Parameters& parameters, char final) {
  std::optional<KeyEvent> key = final == 'M' ? special_key(KeyCode::Enter) : letter_key(final);
  if (!key || final == 'Z') return std::nullopt;
  const std::size_t field = parameters.fields == 1 ? 0 : 1;
  apply_modifiers(*key, parameters.get(field, 0), parameters.get(field, 1));
  return key;
}

// ESC [ or ESC O, then parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F) and one
// final byte (0x40-0x7E).
DecodeResult decode_sequence(std::string_view bytes, bool ss3) {
  std::size_t i = 2;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::size_t parameters_end = i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i >= bytes.size()) return bytes.size() >= kMaxSequence ? invalid(bytes.size()) : need_more();
  const char final = bytes[i];
  if (final < 0x40 || final > 0x7E) return invalid(i);
  const std::size_t length = i + 1;

  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (!ss3 && final == '[' && length == 3) {
    if (bytes.size() < 4) return need_more();
    if (bytes[3] >= 'A' && bytes[3] <= 'E') return complete(function_key(bytes[3] - 'A' + 1), 4);
    return invalid(3);
  }
  if (parameters_end != i) return invalid(length);  // intermediates: no key uses them

  const auto parameters = parse_parameters(bytes.substr(2, parameters_end - 2));
  if (!parameters) return invalid(length);
  const auto key = ss3 ? ss3_key(*parameters, final) : csi_key(*parameters, final);
  if (!key) return invalid(length);
  return complete(*key, length);
}

DecodeResult decode_escape(std::string_view bytes) {
  if (bytes.size() == 1) return need_more();
  if (bytes[1] == '[') return decode_sequence(bytes, false);
  if (bytes[1] == 'O') {
    if (bytes.size() == 2) return need_more();
    return decode_sequence(bytes, true);
  }
  if (bytes[1] == kEsc) return complete(special_key(KeyCode::Esc), 1);
  // ESC before a key is how terminals send it with Alt held.
  DecodeResult rest = decode_key(bytes.substr(1));
  if (rest.status == DecodeStatus::NeedMore) return rest;
  if (rest.status == DecodeStatus::Invalid) return complete(special_key(KeyCode::Esc), 1);
  rest.event.modifiers.alt = true;
  rest.length += 1;
  return rest;
}

}  // namespace

DecodeResult decode_key(std::string_view bytes) {
  if (bytes.empty()) return need_more();
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEsc) return decode_escape(bytes);
  if (first < 0x80) return complete(ascii_key(first), 1);
  return decode_utf8(bytes);
}

std::optional<KeyEvent> settle_incomplete(std::string_view bytes) {
  if (bytes == "\x1b") return special_key(KeyCode::Esc);
  if (bytes == "\x1b[" || bytes == "\x1bO") return char_key(bytes[1], {.alt = true});
  return std::nullopt;
}

void InputDecoder::feed(std::string_view bytes) {
  pending_.append(bytes);
  std::size_t offset = 0;
  while (offset < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(offset);
    if (paste_) {
      const std::size_t used = take_paste(rest);
      offset += used;
      if (paste_) break;  // the rest may be the start of the end bracket
      continue;
    }
    if (rest.starts_with(kPasteStart)) {
      paste_.emplace();
      offset += kPasteStart.size();
      continue;
    }
    const DecodeResult result = decode_key(rest);
    if (result.status == DecodeStatus::NeedMore) break;
    if (result.status == DecodeStatus::Complete) events_.push_back(result.event);
    offset += result.length;
  }
  pending_.erase(0, offset);
}

std::size_t InputDecoder::take_paste(std::string_view bytes) {
  if (const std::size_t end = bytes.find(kPasteEnd); end != std::string_view::npos) {
    append_paste(bytes.substr(0, end));
    finish_paste();
    return end + kPasteEnd.size();
  }
  // Keep back a tail that may be the first bytes of the end bracket; only that much is looked
  // at again, so a long paste in many reads costs no more than one in a single read.
  std::size_t kept = std::min(bytes.size(), kPasteEnd.size() - 1);
  while (kept > 0 && !kPasteEnd.starts_with(bytes.substr(bytes.size() - kept))) --kept;
  append_paste(bytes.substr(0, bytes.size() - kept));
  return bytes.size() - kept;
}

void InputDecoder::append_paste(std::string_view bytes) {
  if (paste_full_) return;
  std::string& text = *paste_;
  if (text.size() + bytes.size() <= kMaxPasteBytes) {
    text.append(bytes);
    return;
  }
  // Cut before the character that would cross the limit, not inside it; nothing after the cut
  // joins the text, or it would run on from the middle of the paste.
  std::size_t cut = kMaxPasteBytes - text.size();
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
  text.append(bytes.substr(0, cut));
  paste_full_ = true;
}

void InputDecoder::finish_paste() {
  events_.push_back(paste_event(std::move(*paste_)));
  paste_.reset();
  paste_full_ = false;
}

void InputDecoder::settle() {
  if (paste_) {
    append_paste(pending_);
    pending_.clear();
    finish_paste();
    return;
  }
  if (const auto event = settle_incomplete(pending_)) events_.push_back(*event);
  pending_.clear();
}

std::optional<KeyEvent> InputDecoder::next_event() {
  if (events_.empty()) return std::nullopt;
  const KeyEvent event = events_.front();
  events_.pop_front();
  return event;
}

}  // namespace glimra::term
