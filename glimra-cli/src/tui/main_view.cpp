#include "tui/main_view.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "glimra/duration_text.h"
#include "glimra/time_text.h"
#include "glimra/utf8.h"
#include "term/text_columns.h"
#include "term/widgets.h"
#include "tui/check_in_banner.h"
#include "tui/key_bindings.h"
#include "tui/main_view_lines.h"
#include "tui/toolkit.h"

namespace glimra::tui {
namespace {

constexpr std::string_view kFrameTitle = " time at a glance ";
constexpr std::string_view kProductName = "    Glimra";
constexpr std::string_view kClockPattern = "%A, %b %-d \u00b7 %H:%M:%S";
constexpr std::string_view kSelected = "\u25b6 ";  // ▶
constexpr std::string_view kNotSelected = "  ";
constexpr std::string_view kUnfolded = "\u25be ";  // ▾
constexpr std::string_view kFolded = "\u25b8 ";    // ▸
constexpr std::string_view kSourceStar = " \u2605";
constexpr std::string_view kBirthDateHint = "Set a birth date in settings";
constexpr std::array<std::string_view, 4> kSpinnerFrames{"\u28f9\u28cf", "\u2839\u28c6",
                                                         "\u2877\u28be", "\u28f0\u280f"};

// From this many rows of screen a row has room for an empty line under its heading (and the
// narrow heading's details); from the second, for an empty line after the whole row.
constexpr std::uint16_t kRowsForHeadingGap = 29;
constexpr std::uint16_t kRowsForRowGap = 36;

// The frame's border and its margin take this many columns; the lines are two narrower still.
constexpr std::uint16_t kColumnsAroundLines = 6;

// What every part of one frame is drawn with.
struct Frame {
  const MainViewInput& input;
  std::size_t width;     // the line width
  std::uint16_t height;  // rows of the whole area
  Style strong;          // text, bold
  Style muted;
};

Span plain(std::string text) { return Span{std::move(text), Style{}}; }

std::string spaces(std::size_t count) { return std::string(count, ' '); }

bool is_folded(const Frame& frame, std::string_view key) {
  const auto& folded_keys = frame.input.settings.awareness.collapsedSources;
  return std::ranges::find(folded_keys, key) != folded_keys.end();
}

// The selection mark and the fold mark that open a row's heading.
std::string row_marks(const Frame& frame, std::string_view key, bool folded) {
  std::string marks(frame.input.selected_key == key ? kSelected : kNotSelected);
  marks += folded ? kFolded : kUnfolded;
  return marks;
}

std::string local_clock(const ZonedMillis& time) { return format_local(time, "%H:%M"); }

Line header_line(const Frame& frame) {
  std::string clock = format_local(frame.input.now, kClockPattern);
  const std::size_t gap = gap_width(frame.width, kProductName.size() + display_width(clock));
  return Line({Span{std::string(kProductName), frame.strong}, plain(spaces(gap)),
               Span{std::move(clock), frame.muted}});
}

void append_unconfigured_life(std::vector<Line>& lines, const Frame& frame, std::string marks) {
  marks += "Life";
  const std::size_t gap =
      gap_width(frame.width, display_width(marks) + display_width(kBirthDateHint));
  lines.emplace_back(std::vector<Span>{Span{std::move(marks), frame.strong}, plain(spaces(gap)),
                                       Span{std::string(kBirthDateHint), frame.muted}});
  if (frame.height >= kRowsForHeadingGap) lines.emplace_back();
}

// The texts of a row's heading.
struct RowHeading {
  std::string marks;
  std::string_view title;
  std::optional<std::string_view> detail;  // life rows only
  std::string remaining;
  std::string one_percent;
  std::string percent;
  std::string_view star;
};

std::size_t left_width(const RowHeading& heading) {
  std::size_t width = display_width(heading.title) + 2 + display_width(heading.remaining);
  if (heading.detail) width += display_width(*heading.detail) + 2;
  return width;
}

std::size_t right_width(const RowHeading& heading) {
  return display_width(heading.one_percent) + 2 + display_width(heading.percent);
}

// The columns of a wide heading without its gap: the marks, both halves and the star.
std::size_t wide_heading_width(const RowHeading& heading) {
  return display_width(heading.marks) + left_width(heading) + right_width(heading) +
         display_width(heading.star);
}

// Title and remaining time on the left, the length of one percent and the percentage on the
// right, each part in its own colour.
Line wide_heading(const Frame& frame, const RowHeading& heading) {
  const std::size_t used = wide_heading_width(heading);
  std::vector<Span> spans;
  spans.reserve(9);
  spans.push_back(Span{heading.marks + std::string(heading.title), frame.strong});
  if (heading.detail) {
    spans.push_back(plain("  "));
    spans.push_back(Span{std::string(*heading.detail), frame.muted});
  }
  spans.push_back(plain("  "));
  spans.push_back(Span{heading.remaining, frame.muted});
  spans.push_back(plain(spaces(gap_width(frame.width, used))));
  spans.push_back(Span{heading.one_percent, frame.muted});
  spans.push_back(plain("  "));
  spans.push_back(Span{heading.percent + std::string(heading.star), frame.strong});
  return Line(std::move(spans));
}

Line narrow_heading(const Frame& frame, const RowHeading& heading) {
  return Line(justify_line(heading.marks + std::string(heading.title),
                           heading.percent + std::string(heading.star), frame.width),
              frame.strong);
}

// The lines between a row's heading and its bar that only the day and quarter rows have.
void append_row_span(std::vector<Line>& lines, const Frame& frame, const ProgressRow& row) {
  if (row.quarter) {
    lines.emplace_back(justify_line(quarter_day_text(row.quarter->first),
                                    quarter_day_text(row.quarter->last), frame.width),
                       frame.muted);
    return;
  }
  if (row.period != Period::Day || !row.bounds) return;
  lines.emplace_back(
      justify_line(local_clock(row.bounds->start), local_clock(row.bounds->end), frame.width),
      frame.muted);
}

void append_sun(std::vector<Line>& lines, const Frame& frame, const SunTimes& sun) {
  lines.emplace_back();
  lines.emplace_back(justify_line("\u2600 " + local_clock(sun.sunrise) + " sunrise",
                                  local_clock(sun.sunset) + " sunset \u2600", frame.width),
                     frame.muted);
  lines.push_back(
      sun_strip(sun.sunriseFraction, sun.sunsetFraction, frame.width, frame.input.palette));
}

void append_row_block(std::vector<Line>& lines, const Frame& frame, const ProgressRow& row) {
  const std::string_view key = to_text(row.period);
  const bool folded = is_folded(frame, key);
  std::string marks = row_marks(frame, key, folded);
  if (is_unconfigured_life(row)) {
    append_unconfigured_life(lines, frame, std::move(marks));
    return;
  }

  const MacOsSettings& mac = frame.input.settings.macOS;
  const double shown = mac.showRemaining ? 1.0 - row.elapsed : row.elapsed;
  RowHeading heading{
      .marks = std::move(marks),
      .title = row.title,
      .detail = row.period == Period::Life && row.detail
                    ? std::optional<std::string_view>(*row.detail)
                    : std::nullopt,
      .remaining = format_duration(row.remainingSeconds) + " left",
      .one_percent = "1% = " + format_duration(row.onePercentSeconds),
      .percent = percent_text(shown, mac.precision),
      .star = mac.statusItemSource == key ? kSourceStar : std::string_view{},
  };
  // Everything on the line and at least one space between the halves, or the percentage and
  // the star are cut at the right edge.
  const bool wide = wide_heading_width(heading) < frame.width;
  lines.push_back(wide ? wide_heading(frame, heading) : narrow_heading(frame, heading));
  if (folded) return;

  if (frame.height >= kRowsForHeadingGap) {
    lines.emplace_back();
    if (!wide) {
      lines.emplace_back(justify_line(heading.remaining, heading.one_percent, frame.width),
                         frame.muted);
    }
  }
  append_row_span(lines, frame, row);
  lines.push_back(progress_bar(shown, row.marker, frame.width, frame.input.palette));
  if (row.period == Period::Day && frame.input.snapshot.sun) {
    append_sun(lines, frame, *frame.input.snapshot.sun);
  }
  if (frame.height >= kRowsForRowGap) lines.emplace_back();
}

Line event_heading(const Frame& frame, const CalendarEvent& event, std::string marks,
                   double elapsed) {
  std::string percent = percent_text(elapsed, frame.input.settings.macOS.precision);
  const std::size_t marks_width = display_width(marks);
  const std::size_t percent_width = display_width(percent);
  const std::size_t taken = marks_width + percent_width + 1;
  const std::size_t room = frame.width > taken ? frame.width - taken : 0;
  marks += shorten_title(event.title, room);
  const std::size_t gap = gap_width(frame.width, display_width(marks) + percent_width);
  return Line({Span{std::move(marks), frame.strong}, plain(spaces(gap)),
               Span{std::move(percent), frame.strong}});
}

// "Next · Standup · 14:00 · in 12.0 min": what comes after the event in progress.
Line next_event_line(const Frame& frame, const CalendarEvent& next) {
  const std::string in = format_duration(seconds_until_start(next, frame.input.now.get_sys_time()));
  return Line("Next \u00b7 " + next.title + " \u00b7 " + format_local(next.start, "%H:%M") +
                  " \u00b7 in " + in,
              frame.muted);
}

void append_event_block(std::vector<Line>& lines, const Frame& frame, const CalendarEvent& event) {
  const Palette& palette = frame.input.palette;
  const Instant now = frame.input.now.get_sys_time();
  const std::string key = event_row_key(event);
  const bool folded = is_folded(frame, key);
  const double elapsed = event_elapsed(event, now);
  lines.push_back(horizontal_rule(frame.width, palette));
  lines.push_back(event_heading(frame, event, row_marks(frame, key, folded), elapsed));

  // On the event's milliseconds, which reach years that nanoseconds do not; rounding now up
  // keeps the whole seconds left exact.
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(
      event.end.get_sys_time() - date::ceil<std::chrono::milliseconds>(now));
  const double left_seconds = static_cast<double>(std::max<std::int64_t>(left.count(), 0));
  const std::string label = event.calendar ? *event.calendar : std::string{"YAT event"};
  lines.emplace_back(label + " \u00b7 " + format_duration(left_seconds) + " left", frame.muted);

  if (!folded) {
    lines.emplace_back(justify_line(format_local(event.start, "%H:%M"),
                                    format_local(event.end, "%H:%M"), frame.width),
                       frame.muted);
    lines.push_back(progress_bar(elapsed, std::nullopt, frame.width, palette));
    if (event.description && !trim_unicode_white_space(*event.description).empty()) {
      lines.emplace_back(*event.description, frame.muted);
    }
  }
  if (frame.input.next_event) lines.push_back(next_event_line(frame, *frame.input.next_event));
  lines.emplace_back();
}

// With nothing in progress the next event stands where the event would.
void append_next_event_block(std::vector<Line>& lines, const Frame& frame,
                             const CalendarEvent& next) {
  lines.push_back(horizontal_rule(frame.width, frame.input.palette));
  lines.push_back(next_event_line(frame, next));
  lines.emplace_back();
}

Line footer_line(const Frame& frame) {
  const std::optional<std::string_view>& notice = frame.input.notice;
  // With a notice the hints that give way to it make room for it.
  std::string hints = main_footer_hints(notice.has_value());
  if (notice) hints.append(" \u00b7 ").append(*notice);
  return Line(justify_line(hints, main_footer_right_hint(), frame.width), frame.muted);
}

std::vector<Line> content_lines(const Frame& frame) {
  const MainViewInput& input = frame.input;
  std::vector<Line> lines;
  // Up to ten lines per row, and room for the header, the event, the banner and the footer.
  lines.reserve(input.snapshot.rows.size() * 10 + 20);
  lines.push_back(header_line(frame));
  lines.emplace_back();
  for (const ProgressRow& row : input.snapshot.rows) append_row_block(lines, frame, row);
  if (input.current_event) {
    append_event_block(lines, frame, *input.current_event);
  } else if (input.next_event) {
    append_next_event_block(lines, frame, *input.next_event);
  }
  append_check_in_banner(lines, input.settings, input.now, frame.width, input.palette);
  lines.push_back(horizontal_rule(frame.width, input.palette));
  lines.push_back(footer_line(frame));
  return lines;
}

// The requested scroll, limited so that the last line stays at the bottom of the content area.
std::uint16_t used_scroll(std::uint16_t requested, std::size_t line_count, std::uint16_t rows) {
  if (line_count <= rows) return 0;
  const std::size_t limit = line_count - rows;
  return requested < limit ? requested : static_cast<std::uint16_t>(limit);
}

// The spinner belongs to the header: it stands in the header's leading spaces, and once the header
// is scrolled away it would cover the start of whatever line came up into its place.
void draw_spinner(Buffer& buffer, Rect content, const MainViewInput& input, std::uint16_t scroll) {
  if (content.empty() || scroll != 0) return;
  const std::size_t frame =
      input.settings.tui.motion == Motion::Off ? 0 : input.animation_frame % kSpinnerFrames.size();
  buffer.set_string(content.x, content.y, kSpinnerFrames[frame], Style{input.palette.accent},
                    content.right());
}

}  // namespace

std::uint16_t draw_main_view(Buffer& buffer, Rect area, const MainViewInput& input) {
  const Block block{std::string(kFrameTitle), 1, {}, {}};
  const Rect content = block_inner(block, area);
  const Frame frame{
      .input = input,
      .width = area.width > kColumnsAroundLines ? area.width - kColumnsAroundLines : 0u,
      .height = area.height,
      .strong = Style{input.palette.text, true},
      .muted = Style{input.palette.muted},
  };
  const std::vector<Line> lines = content_lines(frame);
  const std::uint16_t scroll = used_scroll(input.scroll, lines.size(), content.height);

  // Frames start from a blank buffer (start_frame), so nothing is cleared first.
  render_block(block, area, buffer);
  render_paragraph(lines, scroll, content, buffer);
  draw_spinner(buffer, content, input, scroll);
  return scroll;
}

}  // namespace glimra::tui
