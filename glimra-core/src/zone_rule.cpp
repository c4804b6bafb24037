// The POSIX TZ texts at the end of TZif files: the rule a zone follows after its last listed
// transition.

#include <cctype>

#include "glimra/time_zone.h"

namespace glimra {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// A cursor over the text; every reader returns false and leaves the result unspecified when
// the text does not have the expected form.
struct Reader {
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at >= text.size(); }
  char peek() const { return done() ? '\0' : text[at]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at;
    return true;
  }

  bool number(int max, int& out) {
    if (!std::isdigit(static_cast<unsigned char>(peek()))) return false;
    out = 0;
    while (std::isdigit(static_cast<unsigned char>(peek()))) {
      out = out * 10 + (text[at++] - '0');
      if (out > max) return false;
    }
    return true;
  }

  // "CET", or "<+0530>" for names with digits and signs.
  bool abbrev(std::string& out) {
    const std::size_t start = at;
    if (take('<')) {
      while (!done() && peek() != '>') ++at;
      if (!take('>')) return false;
      out = text.substr(start + 1, at - start - 2);
    } else {
      while (std::isalpha(static_cast<unsigned char>(peek()))) ++at;
      out = text.substr(start, at - start);
    }
    return out.size() >= 3;
  }

  // [+|-]hh[:mm[:ss]], with hours up to `max_hours`.
  bool duration(int max_hours, seconds& out) {
    const bool negative = take('-');
    if (!negative) take('+');
    int h = 0;
    int m = 0;
    int s = 0;
    if (!number(max_hours, h)) return false;
    if (take(':') && (!number(59, m) || (take(':') && !number(59, s)))) return false;
    out = hours{h} + minutes{m} + seconds{s};
    if (negative) out = -out;
    return true;
  }

  bool moment(ZoneRule::Moment& out) {
    using Kind = ZoneRule::Moment::Kind;
    if (take('J')) {
      out.kind = Kind::Julian1;
      if (!number(365, out.day) || out.day < 1) return false;
    } else if (take('M')) {
      out.kind = Kind::MonthWeekDay;
      if (!number(12, out.month) || out.month < 1 || !take('.')) return false;
      if (!number(5, out.week) || out.week < 1 || !take('.')) return false;
      if (!number(6, out.weekday)) return false;
    } else {
      out.kind = Kind::Julian0;
      if (!number(365, out.day)) return false;
    }
    out.time = hours{2};
    return !take('/') || duration(167, out.time);
  }
};

}  // namespace

std::optional<ZoneRule> parse_zone_rule(std::string_view text) {
  Reader reader{text};
  ZoneRule rule;
  seconds west{0};
  if (!reader.abbrev(rule.std_abbrev) || !reader.duration(24, west)) return std::nullopt;
  rule.std_offset = -west;
  if (reader.done()) return rule;

  std::string dst_abbrev;
  if (!reader.abbrev(dst_abbrev)) return std::nullopt;
  rule.dst_abbrev = std::move(dst_abbrev);
  rule.dst_offset = rule.std_offset + hours{1};
  if (reader.peek() != ',') {
    if (!reader.duration(24, west)) return std::nullopt;
    rule.dst_offset = -west;
  }
  if (!reader.take(',') || !reader.moment(rule.dst_start)) return std::nullopt;
  if (!reader.take(',') || !reader.moment(rule.dst_end)) return std::nullopt;
  if (!reader.done()) return std::nullopt;
  return rule;
}

}  // namespace glimra
