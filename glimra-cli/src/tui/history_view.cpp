/*
 * Shows today's checks as a scrollable page: totals, a chart by hour, the most frequent apps and a
 * list with the newest first. draw_history_view rebuilds all the lines on each call, limits the
 * scroll offset to what fits and returns the offset it used. handle_history_key changes the offset
 * without knowing how long the page is, so it only guards the number's own range and relies on the
 * caller storing the drawn offset back. The helpers treat the checks as ordered from oldest to
 * newest.
 */
#include "tui/history_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glimra/duration_text.h"
#include "glimra/time_text.h"
#include "glimra/todays_checks.h"
#include "term/widgets.h"
#include "tui/key_bindings.h"
#include "tui/toolkit.h"

namespace glimra::tui {
namespace {

// Lines moved by one scroll key press.
constexpr std::uint16_t kScrollStep = 5;

std::string average_gap(const std::vector<TodayCheck>& checks) {
  // One check has no gap, and the division below would be by zero; a dash stands in for the
  // average.
  if (checks.size() < 2) return "\u2014";
  double sum = 0.0;
  for (std::size_t i = 1; i < checks.size(); ++i)
    sum += checks[i].check->timestamp - checks[i - 1].check->timestamp;
  // There is one gap fewer than there are checks: timestamps 0, 600 and 1800 give (600 + 1200) / 2
  // = 900 seconds.
  return format_duration(sum / static_cast<double>(checks.size() - 1));
}

// One glyph per local hour, scaled against the busiest hour of the day rather than a fixed
// maximum.
std::string histogram(const std::vector<TodayCheck>& checks) {
  std::array<unsigned, 24> counts{};
  for (const TodayCheck& today : checks) {
    const auto local = today.local.get_local_time();
    // Subtracting the local midnight leaves the time of day, so 14:35 lands in slot 14.
    const auto hour =
        date::floor<std::chrono::hours>(local - date::floor<date::days>(local)).count();
    ++counts[static_cast<std::size_t>(std::clamp<decltype(hour)>(hour, 0, 23))];
  }
  const unsigned largest = *std::max_element(counts.begin(), counts.end());
  std::string glyphs;
  for (const unsigned count : counts) {
    // Empty hours are handled before the division: with no checks at all, largest is 0 and every
    // hour takes this way out.
    if (count == 0) {
      glyphs += "\u00b7";
      continue;
    }
    // Whole-number division into quarters: with a largest count of 8, counts 1, 4, 6 and 8 give 0,
    // 2, 3 and 4. Cases 0 and 1 share the lowest bar, so a single check still shows.
    switch (count * 4 / largest) {
      case 0:
      case 1:
        glyphs += "\u2582";
        break;
      case 2:
        glyphs += "\u2584";
        break;
      case 3:
        glyphs += "\u2586";
        break;
      default:
        glyphs += "\u2588";
        break;
    }
  }
  return glyphs;
}

// "Terminal 3  ·  Code 2": the four most frequent names; empty when no check has one.
std::string applications(const std::vector<TodayCheck>& checks) {
  // The map's order by name matters: the stable sort below keeps it among equal counts, so Code 2,
  // Mail 2, Terminal 3 becomes Terminal, Code, Mail.
  std::map<std::string_view, unsigned> counts;
  for (const TodayCheck& today : checks) {
    if (today.check->appName) ++counts[*today.check->appName];
  }
  std::vector<std::pair<std::string_view, unsigned>> ranked(counts.begin(), counts.end());
  // string_view compares its characters as unsigned bytes, a prefix first.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string line;
  for (std::size_t i = 0; i < ranked.size() && i < 4; ++i) {
    if (i > 0) line += "  \u00b7  ";
    line += fmt::format("{} {}", ranked[i].first, ranked[i].second);
  }
  return line;
}

std::string_view source_label(std::string_view source) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kLabels{{
      {"day", "Day"},
      {"week", "Week"},
      {"month", "Month"},
      {"quarter", "Quarter"},
      {"year", "Year"},
      {"life", "Life"},
  }};
  // The match is exact, capitals included; any other source gets the fallback text instead of its
  // raw value.
  for (const auto& [key, label] : kLabels) {
    if (key == source) return label;
  }
  return "Unavailable source";
}

Line check_line(const TodayCheck& today, const TodayCheck* previous, const Palette& palette) {
  const InteractionCheck& check = *today.check;
  std::string details = fmt::format("  {}", source_label(check.source));
  if (check.appName) details += fmt::format(" \u00b7 {}", *check.appName);
  // A null `previous` marks the day's first check, which has nothing to measure from.
  const std::string gap =
      previous == nullptr
          ? std::string("First today")
          : "After " + format_duration(check.timestamp - previous->check->timestamp);
  const Style muted{palette.muted, false};
  return Line({Span{format_local(today.local, "%H:%M"), Style{palette.text, false}},
               Span{std::move(details), muted}, Span{"  ", Style{}}, Span{gap, muted}});
}

std::vector<Line> history_lines(const std::vector<TodayCheck>& checks, const Palette& palette) {
  const Style heading{palette.text, true};
  const Style muted{palette.muted, false};
  std::vector<Line> lines;
  lines.emplace_back("Today\u2019s checks", heading);
  lines.emplace_back(
      fmt::format("{} times opened  \u00b7  Average gap {}", checks.size(), average_gap(checks)));
  lines.emplace_back();
  lines.emplace_back("Check-ins by hour", heading);
  lines.emplace_back(histogram(checks), Style{palette.accent, false});
  lines.emplace_back("12 AM    6 AM     Noon     6 PM", muted);
  // The whole section, heading and spacing included, is left out when no check names an app.
  if (std::string apps = applications(checks); !apps.empty()) {
    lines.emplace_back();
    lines.emplace_back("Frontmost apps at check-in", heading);
    lines.emplace_back(std::move(apps));
  }
  lines.emplace_back();
  lines.emplace_back("Check history", heading);
  // Counts down with the test before the decrement, so the unsigned index never wraps: three
  // checks give 2, 1, 0, and none skips the loop. Each check is still measured against the older
  // one at i - 1.
  for (std::size_t i = checks.size(); i-- > 0;)
    lines.push_back(check_line(checks[i], i == 0 ? nullptr : &checks[i - 1], palette));
  lines.emplace_back();
  lines.emplace_back(history_footer_hints(), muted);
  return lines;
}

}  // namespace

ScreenRequest handle_history_key(HistoryScreen& screen, const KeyEvent& key) {
  const auto action = history_action(key);
  if (!action) return request::Stay{};
  switch (*action) {
    case HistoryAction::ScrollTop:
      screen.scroll = 0;
      break;
    case HistoryAction::ScrollUp:
      // Compared before subtracting, because the unsigned offset would wrap: 12 becomes 7, but 3
      // becomes 0.
      screen.scroll = screen.scroll > kScrollStep ? screen.scroll - kScrollStep : 0;
      break;
    case HistoryAction::ScrollDown:
      // Stops at the type's maximum instead of wrapping to the top; the next draw brings the
      // offset down to the real end.
      screen.scroll =
          screen.scroll < UINT16_MAX - kScrollStep ? screen.scroll + kScrollStep : UINT16_MAX;
      break;
    case HistoryAction::Back:
      return request::Close{};
    case HistoryAction::Quit:
      return request::Quit{};
  }
  return request::Stay{};
}

std::uint16_t draw_history_view(Buffer& buffer, Rect area, const Settings& settings,
                                const Palette& palette, std::uint16_t scroll,
                                const ZonedTime& now) {
  const std::vector<Line> lines =
      history_lines(todays_checks(settings.awareness.checks, now, NotANumber::Epoch), palette);
  const Block block{" history ", 1, Style{}, Style{}};
  const Rect content = block_inner(block, area);
  // Scrolling stops at the last screenful; the loop stores the offset back, so PgDn pressed
  // past the end does not have to be undone by as many PgUp.
  const std::size_t last_screen = lines.size() > content.height ? lines.size() - content.height : 0;
  // Fits the cast, since the result is never above `scroll`. With 50 lines and a content height of
  // 20, a scroll of 45 becomes 30.
  const auto offset = static_cast<std::uint16_t>(std::min<std::size_t>(scroll, last_screen));

  // Cleared first so nothing from the view below shows through the cells that the frame and text
  // leave alone.
  render_clear(area, buffer);
  render_block(block, area, buffer);
  render_paragraph(lines, offset, content, buffer);
  return offset;
}

}  // namespace glimra::tui
