/*
 * Checks the iCalendar reader against fixture files: a table of cases says which occurrences a
 * file gives a user in a zone over a window, and single tests look at keys, texts, limits and
 * refused input. In a table case the zone is looked up by name, the window's instants are parsed,
 * read_ics_file is called, and each occurrence is written as one line, so that a whole result
 * compares as a list of strings. The single tests look at what those lines leave out, all but one
 * with the options of december_14_in_utc.
 */
#include "glimra/ics_calendar.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "glimra/time_text.h"
#include "temp_folder.h"

namespace glimra {
namespace {

const std::filesystem::path kFixtures = GLIMRA_READER_FIXTURES;

// Turns a written instant into the reader's millisecond one. The text must carry its offset, as
// RFC 3339 asks: 2026-12-14T00:00:00+01:00 and 2026-12-13T23:00:00Z are the same instant.
MillisInstant at(const char* text) {
  const auto instant = parse_rfc3339_millis(text);
  // A mistyped instant throws with its text as the message, and GoogleTest reports the exception
  // as a failure of that test, so no case runs over a wrong window unnoticed.
  if (!instant) throw std::invalid_argument(text);
  return *instant;
}

// One occurrence as a line: start and end in the user's zone, the title, then its flags and
// its meeting's address.
std::string line_of(const CalendarOccurrence& occurrence, const TimeZone* zone) {
  // Start and end go through the user's zone, so a line shows the wall clock and the offset in
  // force at that moment: the weekly 09:00 in Berlin reads +01:00 on 23 March 2026 and +02:00 on
  // 30 March. In UTC the offset is written +00:00, not Z.
  std::string line = format_rfc3339(ZonedMillis{zone, occurrence.start}) + " " +
                     format_rfc3339(ZonedMillis{zone, occurrence.end}) + " " + occurrence.title;
  // The flags come in a fixed order and an unset one leaves no trace, so the expected texts must
  // keep to it: "Offsite [all-day] [free]", not the other way round.
  if (occurrence.all_day) line += " [all-day]";
  if (occurrence.free) line += " [free]";
  if (occurrence.is_private) line += " [private]";
  // The address comes last and without a mark, so an expected line that ends in its title or flags
  // also says that no meeting was found.
  if (occurrence.meeting_url) line += " " + *occurrence.meeting_url;
  return line;
}

// One row of the table. The rows name their members, and C++20 wants those in the order of
// declaration, so a member moved here has to move in the rows as well. The instants stay text
// until the test body parses them, so a bad one fails its own case.
struct FixtureCase {
  const char* fixture;
  const char* zone;  // the user's
  // Written with the offset in force in `zone` on that day, so the two ends of a window across a
  // clock change carry different ones, such as +01:00 and +02:00 in the Berlin rows of March 2026.
  const char* from;
  const char* to;
  std::vector<std::string> me = {};
  std::vector<std::string> expected;
};

// GoogleTest finds this by its name and the parameter's type and prints a case with it, as
// "yearly.ics in America/New_York"; without it a failure would show the struct's raw bytes. It has
// to stay in the struct's namespace to be found.
void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.fixture << " in " << c.zone; }

// Adds nothing to its base, which supplies GetParam; the name ties the TEST_P below to the
// instantiation that feeds it.
class IcsFixture : public ::testing::TestWithParam<FixtureCase> {};

// Runs once for each row of the table below. The zone serves twice: the reader needs it to place
// floating times and all-day dates, and line_of to write the result.
TEST_P(IcsFixture, GivesTheOccurrencesOfTheWindow) {
  const FixtureCase& c = GetParam();
  const TimeZone* zone = find_time_zone(c.zone);
  // A zone name that is not found ends the case here and is shown, before a null zone reaches the
  // reader and line_of.
  ASSERT_NE(zone, nullptr) << c.zone;
  const auto occurrences = read_ics_file(
      kFixtures / c.fixture, {.zone = zone, .from = at(c.from), .to = at(c.to), .me = c.me});
  ASSERT_TRUE(occurrences.has_value()) << occurrences.error();
  std::vector<std::string> lines;
  for (const auto& occurrence : *occurrences) lines.push_back(line_of(occurrence, zone));
  // Compares the whole list in order, so an occurrence too many, one missing and two swapped each
  // fail.
  EXPECT_EQ(lines, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IcsFixture, ::testing::Values(
    // EXDATE as a local time with its TZID and as the same kind of instant in UTC.
    FixtureCase{.fixture = "weekly_byday_exdate.ics", .zone = "Europe/Berlin",
                .from = "2026-12-07T00:00:00+01:00", .to = "2026-12-17T00:00:00+01:00",
                .expected = {"2026-12-07T09:00:00+01:00 2026-12-07T09:15:00+01:00 Standup",
                             "2026-12-16T09:00:00+01:00 2026-12-16T09:15:00+01:00 Standup"}},
    FixtureCase{.fixture = "weekly_byday_exdate.ics", .zone = "America/New_York",
                .from = "2026-12-07T00:00:00-05:00", .to = "2026-12-17T00:00:00-05:00",
                .expected = {"2026-12-07T03:00:00-05:00 2026-12-07T03:15:00-05:00 Standup",
                             "2026-12-16T03:00:00-05:00 2026-12-16T03:15:00-05:00 Standup"}},
    FixtureCase{.fixture = "monthly_bysetpos.ics", .zone = "Europe/Berlin",
                .from = "2026-11-01T00:00:00+01:00", .to = "2027-01-01T00:00:00+01:00",
                .expected = {"2026-11-30T16:00:00+01:00 2026-11-30T17:00:00+01:00 Month close",
                             "2026-12-31T16:00:00+01:00 2026-12-31T17:00:00+01:00 Month close"}},
    // A yearly rule on February 29 skips the years without one.
    FixtureCase{.fixture = "yearly.ics", .zone = "America/New_York",
                .from = "2027-01-01T00:00:00-05:00", .to = "2029-01-01T00:00:00-05:00",
                .expected = {"2028-02-29T12:00:00-05:00 2028-02-29T13:00:00-05:00 Leap day lunch"}},
    // UNTIL 13:59:59Z is 08:59:59 in New York: the third 09:00 is past it.
    FixtureCase{.fixture = "count_until.ics", .zone = "America/New_York",
                .from = "2026-11-30T00:00:00-05:00", .to = "2026-12-07T00:00:00-05:00",
                .expected = {"2026-12-01T07:00:00-05:00 2026-12-01T07:30:00-05:00 Three times",
                             "2026-12-01T09:00:00-05:00 2026-12-01T09:30:00-05:00 Until in UTC",
                             "2026-12-02T07:00:00-05:00 2026-12-02T07:30:00-05:00 Three times",
                             "2026-12-02T09:00:00-05:00 2026-12-02T09:30:00-05:00 Until in UTC",
                             "2026-12-03T07:00:00-05:00 2026-12-03T07:30:00-05:00 Three times"}},
    FixtureCase{.fixture = "moved_instance.ics", .zone = "UTC",
                .from = "2026-12-14T00:00:00Z", .to = "2026-12-19T00:00:00Z",
                .expected = {"2026-12-16T15:00:00+00:00 2026-12-16T16:00:00+00:00 Review (moved in)"}},
    FixtureCase{.fixture = "moved_instance.ics", .zone = "UTC",
                .from = "2026-12-19T00:00:00Z", .to = "2026-12-29T00:00:00Z",
                .expected = {"2026-12-22T10:00:00+00:00 2026-12-22T11:00:00+00:00 Review (moved out)",
                             "2026-12-28T10:00:00+00:00 2026-12-28T11:00:00+00:00 Review"}},
    // Moved from this instance on: the later ones move as far, last as long and read as it.
    FixtureCase{.fixture = "this_and_future.ics", .zone = "UTC",
                .from = "2026-12-07T00:00:00Z", .to = "2026-12-29T00:00:00Z",
                .expected = {"2026-12-07T10:00:00+00:00 2026-12-07T11:00:00+00:00 Review",
                             "2026-12-14T14:00:00+00:00 2026-12-14T14:30:00+00:00 Review (afternoons)",
                             "2026-12-21T14:00:00+00:00 2026-12-21T14:30:00+00:00 Review (afternoons)",
                             "2026-12-28T14:00:00+00:00 2026-12-28T14:30:00+00:00 Review (afternoons)"}},
    // Moved a day back: the instance of the day after the window moves into it.
    FixtureCase{.fixture = "this_and_future_earlier.ics", .zone = "UTC",
                .from = "2026-12-20T00:00:00Z", .to = "2026-12-21T00:00:00Z",
                .expected = {"2026-12-20T10:00:00+00:00 2026-12-20T11:00:00+00:00 Planning on Sundays"}},
    FixtureCase{.fixture = "cancelled.ics", .zone = "Europe/Berlin",
                .from = "2026-12-14T00:00:00+01:00", .to = "2026-12-17T00:00:00+01:00",
                .expected = {"2026-12-14T10:00:00+01:00 2026-12-14T10:30:00+01:00 Daily",
                             "2026-12-16T10:00:00+01:00 2026-12-16T10:30:00+01:00 Daily"}},
    // Declined on the instance's own list, with "mailto:" and the address in other cases.
    FixtureCase{.fixture = "declined.ics", .zone = "UTC",
                .from = "2026-12-14T00:00:00Z", .to = "2026-12-17T00:00:00Z",
                .me = {"ana@example.com"},
                .expected = {"2026-12-14T13:00:00+00:00 2026-12-14T14:00:00+00:00 Planning",
                             "2026-12-16T13:00:00+00:00 2026-12-16T14:00:00+00:00 Planning"}},
    FixtureCase{.fixture = "declined.ics", .zone = "UTC",
                .from = "2026-12-14T00:00:00Z", .to = "2026-12-17T00:00:00Z",
                .me = {"carla@example.com"},
                .expected = {"2026-12-14T13:00:00+00:00 2026-12-14T14:00:00+00:00 Planning",
                             "2026-12-15T13:00:00+00:00 2026-12-15T14:00:00+00:00 Planning",
                             "2026-12-16T13:00:00+00:00 2026-12-16T14:00:00+00:00 Planning"}},
    // All-day dates run from local midnight to the local midnight of DTEND, whatever the zone.
    FixtureCase{.fixture = "all_day.ics", .zone = "Europe/Berlin",
                .from = "2026-12-16T00:00:00+01:00", .to = "2026-12-17T00:00:00+01:00",
                .expected = {"2026-12-14T00:00:00+01:00 2026-12-17T00:00:00+01:00 Offsite [all-day] [free]"}},
    FixtureCase{.fixture = "all_day.ics", .zone = "America/Los_Angeles",
                .from = "2026-12-16T00:00:00-08:00", .to = "2026-12-17T00:00:00-08:00",
                .expected = {"2026-12-14T00:00:00-08:00 2026-12-17T00:00:00-08:00 Offsite [all-day] [free]"}},
    FixtureCase{.fixture = "all_day.ics", .zone = "Europe/Berlin",
                .from = "2026-12-17T00:00:00+01:00", .to = "2026-12-18T00:00:00+01:00",
                .expected = {}},
    FixtureCase{.fixture = "floating.ics", .zone = "Europe/Berlin",
                .from = "2026-12-14T00:00:00+01:00", .to = "2026-12-15T00:00:00+01:00",
                .expected = {"2026-12-14T09:00:00+01:00 2026-12-14T10:00:00+01:00 Gym"}},
    FixtureCase{.fixture = "floating.ics", .zone = "Asia/Tokyo",
                .from = "2026-12-14T00:00:00+09:00", .to = "2026-12-15T00:00:00+09:00",
                .expected = {"2026-12-14T09:00:00+09:00 2026-12-14T10:00:00+09:00 Gym"}},
    // A zone of the file's own, by a name no zone database knows, in winter and in summer.
    FixtureCase{.fixture = "own_vtimezone.ics", .zone = "America/New_York",
                .from = "2026-07-01T00:00:00-04:00", .to = "2026-12-31T00:00:00-05:00",
                .expected = {"2026-07-15T03:00:00-04:00 2026-07-15T04:00:00-04:00 Summer call",
                             "2026-12-14T03:00:00-05:00 2026-12-14T04:00:00-05:00 Call"}},
    FixtureCase{.fixture = "outlook_zone.ics", .zone = "UTC",
                .from = "2026-12-14T00:00:00Z", .to = "2026-12-15T00:00:00Z",
                .expected = {"2026-12-14T08:00:00+00:00 2026-12-14T08:30:00+00:00 Outlook meeting"}},
    // Outlook's Teams series, private, its meeting in Microsoft's property; the moved instance
    // is public by its own CLASS, its meeting in a Safe Link of its description.
    FixtureCase{.fixture = "teams_private.ics", .zone = "Europe/Berlin",
                .from = "2026-12-14T00:00:00+01:00", .to = "2026-12-29T00:00:00+01:00",
                .expected = {"2026-12-14T14:00:00+01:00 2026-12-14T14:30:00+01:00 1:1 with Ana [private] "
                             "https://teams.microsoft.com/l/meetup-join/19%3ameeting_NzA5YjQ%40thread.v2/0"
                             "?context=%7b%22Tid%22%3a%2272f9%22%7d",
                             "2026-12-21T15:00:00+01:00 2026-12-21T15:30:00+01:00 1:1 with Ana (open to the team) "
                             "https://teams.microsoft.com/l/meetup-join/19%3ameeting_OTE2ZDM%40thread.v2/0",
                             "2026-12-28T14:00:00+01:00 2026-12-28T14:30:00+01:00 1:1 with Ana [private] "
                             "https://teams.microsoft.com/l/meetup-join/19%3ameeting_NzA5YjQ%40thread.v2/0"
                             "?context=%7b%22Tid%22%3a%2272f9%22%7d"}},
    // Google's export: Meet in Google's property; a Zoom invitation in a description beats the
    // address in the location.
    FixtureCase{.fixture = "google_meet.ics", .zone = "Europe/Berlin",
                .from = "2026-12-14T00:00:00+01:00", .to = "2026-12-15T00:00:00+01:00",
                .expected = {"2026-12-14T11:00:00+01:00 2026-12-14T11:30:00+01:00 Planning "
                             "https://meet.google.com/abc-defg-hij",
                             "2026-12-14T16:00:00+01:00 2026-12-14T17:00:00+01:00 Interview [private] "
                             "https://us02web.zoom.us/j/85512345678?pwd=aBcD1234.1"}},
    // A weekly 09:00 stays at 09:00 on the user's wall clock across the change to summer time.
    FixtureCase{.fixture = "weekly_across_dst.ics", .zone = "Europe/Berlin",
                .from = "2026-03-23T00:00:00+01:00", .to = "2026-04-04T00:00:00+02:00",
                .expected = {"2026-03-23T09:00:00+01:00 2026-03-23T09:30:00+01:00 Weekly",
                             "2026-03-30T09:00:00+02:00 2026-03-30T09:30:00+02:00 Weekly"}},
    FixtureCase{.fixture = "weekly_across_dst.ics", .zone = "America/New_York",
                .from = "2026-03-02T00:00:00-05:00", .to = "2026-03-10T00:00:00-04:00",
                .expected = {"2026-03-02T09:00:00-05:00 2026-03-02T09:30:00-05:00 Weekly",
                             "2026-03-09T09:00:00-04:00 2026-03-09T09:30:00-04:00 Weekly"}},
    // P1D is a day of the wall clock (23 hours here), PT24H is 24 hours.
    FixtureCase{.fixture = "duration_dst.ics", .zone = "Europe/Berlin",
                .from = "2026-03-28T00:00:00+01:00", .to = "2026-03-30T00:00:00+02:00",
                .expected = {"2026-03-28T12:00:00+01:00 2026-03-29T12:00:00+02:00 P1D",
                             "2026-03-28T12:00:00+01:00 2026-03-29T13:00:00+02:00 PT24H"}},
    FixtureCase{.fixture = "rdate.ics", .zone = "UTC",
                .from = "2026-12-14T00:00:00Z", .to = "2026-12-19T00:00:00Z",
                .expected = {"2026-12-14T00:00:00+00:00 2026-12-15T00:00:00+00:00 Holiday [all-day]",
                             "2026-12-14T09:00:00+00:00 2026-12-14T10:00:00+00:00 Extra",
                             "2026-12-15T13:00:00+00:00 2026-12-15T14:00:00+00:00 Extra",
                             "2026-12-16T00:00:00+00:00 2026-12-17T00:00:00+00:00 Holiday [all-day]",
                             "2026-12-16T13:00:00+00:00 2026-12-16T14:00:00+00:00 Extra",
                             "2026-12-17T10:00:00+00:00 2026-12-17T12:30:00+00:00 Extra",
                             "2026-12-18T10:00:00+00:00 2026-12-18T10:30:00+00:00 Extra"}},
    // DTSTART on a Tuesday of a Monday rule is the first of its COUNT=3.
    FixtureCase{.fixture = "dtstart_off_rule.ics", .zone = "UTC",
                .from = "2026-12-14T00:00:00Z", .to = "2027-01-11T00:00:00Z",
                .expected = {"2026-12-15T09:00:00+00:00 2026-12-15T10:00:00+00:00 Kick-off",
                             "2026-12-21T09:00:00+00:00 2026-12-21T10:00:00+00:00 Kick-off",
                             "2026-12-28T09:00:00+00:00 2026-12-28T10:00:00+00:00 Kick-off"}},
    // Series running for years, every other week, every third day, every fifth month and every
    // third year: the window's instances keep the series' rhythm.
    FixtureCase{.fixture = "long_running.ics", .zone = "Europe/Berlin",
                .from = "2026-12-07T00:00:00+01:00", .to = "2026-12-21T00:00:00+01:00",
                .expected = {"2026-12-09T09:00:00+01:00 2026-12-09T09:30:00+01:00 Every third day",
                             "2026-12-12T09:00:00+01:00 2026-12-12T09:30:00+01:00 Every third day",
                             "2026-12-14T10:00:00+01:00 2026-12-14T11:00:00+01:00 Fortnightly",
                             "2026-12-15T09:00:00+01:00 2026-12-15T09:30:00+01:00 Every third day",
                             "2026-12-18T09:00:00+01:00 2026-12-18T09:30:00+01:00 Every third day",
                             "2026-12-18T10:00:00+01:00 2026-12-18T11:00:00+01:00 Fortnightly"}},
    FixtureCase{.fixture = "long_running_months.ics", .zone = "UTC",
                .from = "2026-07-01T00:00:00Z", .to = "2028-12-31T00:00:00Z",
                .expected = {"2027-07-31T12:00:00+00:00 2027-07-31T13:00:00+00:00 Every fifth month on the 31st",
                             "2027-12-31T12:00:00+00:00 2027-12-31T13:00:00+00:00 Every fifth month on the 31st",
                             "2028-05-31T12:00:00+00:00 2028-05-31T13:00:00+00:00 Every fifth month on the 31st",
                             "2028-06-15T00:00:00+00:00 2028-06-16T00:00:00+00:00 Every third year [all-day]",
                             "2028-10-31T12:00:00+00:00 2028-10-31T13:00:00+00:00 Every fifth month on the 31st"}},
    // Rules that pick days among seconds, minutes, hours and days: none that never matches
    // hangs, and COUNT counts DTSTART (a Tuesday) and then only the days picked.
    FixtureCase{.fixture = "day_filters.ics", .zone = "UTC",
                .from = "2026-12-01T00:00:00Z", .to = "2026-12-15T00:00:00Z",
                .expected = {"2026-12-01T17:00:00+00:00 2026-12-01T18:00:00+00:00 Course",
                             "2026-12-02T17:00:00+00:00 2026-12-02T18:00:00+00:00 Course",
                             "2026-12-07T09:00:00+00:00 2026-12-07T09:30:00+00:00 Office hour",
                             "2026-12-07T10:00:00+00:00 2026-12-07T10:30:00+00:00 Office hour",
                             "2026-12-07T17:00:00+00:00 2026-12-07T18:00:00+00:00 Course",
                             "2026-12-09T17:00:00+00:00 2026-12-09T18:00:00+00:00 Course",
                             "2026-12-14T09:00:00+00:00 2026-12-14T09:30:00+00:00 Office hour",
                             "2026-12-14T10:00:00+00:00 2026-12-14T10:30:00+00:00 Office hour"}},
    // Every second since 2016, never ending: the window's three, found without walking ten years.
    FixtureCase{.fixture = "secondly.ics", .zone = "UTC",
                .from = "2026-12-14T09:00:00Z", .to = "2026-12-14T09:00:03Z",
                .expected = {"2026-12-14T09:00:00+00:00 2026-12-14T09:00:00+00:00 Tick",
                             "2026-12-14T09:00:01+00:00 2026-12-14T09:00:01+00:00 Tick",
                             "2026-12-14T09:00:02+00:00 2026-12-14T09:00:02+00:00 Tick"}}));

// Options the single tests share: from 14 December 2026 up to but without the 29th, in UTC and
// with no address of the user. The window is wide enough for three occurrences of
// moved_instance.ics, the last on the 28th.
IcsReadOptions december_14_in_utc() {
  return {.zone = &TimeZone::utc(), .from = at("2026-12-14T00:00:00Z"),
          .to = at("2026-12-29T00:00:00Z"), .me = {}};
}

// The key names an instance by where the series first put it, not by where it was moved to, so
// moving an instance leaves its key as it was.
TEST(IcsCalendar, KeysAnOccurrenceByItsUidAndFirstStart) {
  const auto moved = read_ics_file(kFixtures / "moved_instance.ics", december_14_in_utc());
  ASSERT_TRUE(moved.has_value());
  std::vector<std::string> keys;
  for (const auto& occurrence : *moved) keys.push_back(occurrence.key);
  // The list is in the order of the starts, the keys are not. The instance of the 21st was moved
  // to the 16th at 15:00 and so comes first; that of the 14th was moved to the 22nd and comes
  // second; that of the 28th was not moved.
  EXPECT_EQ(keys, (std::vector<std::string>{"weekly-moved/2026-12-21T10:00:00+00:00",
                                            "weekly-moved/2026-12-14T10:00:00+00:00",
                                            "weekly-moved/2026-12-28T10:00:00+00:00"}));
}

TEST(IcsCalendar, ReadsTheTextsAndLinksOfAnEvent) {
  const auto details = read_ics_file(kFixtures / "details.ics", december_14_in_utc());
  ASSERT_TRUE(details.has_value());
  ASSERT_EQ(details->size(), 1u);
  const CalendarOccurrence& event = details->front();
  EXPECT_EQ(event.title, "Design review");
  // iCalendar writes a line feed and a comma inside a text with a backslash; the expected value
  // has both as plain characters, so it checks that the escapes are undone.
  EXPECT_EQ(event.description, "Agenda:\n1. Colours, fonts");
  EXPECT_EQ(event.location, "Room 4");
  EXPECT_EQ(event.url, "https://example.com/review");
  EXPECT_EQ(event.conference, "https://meet.example.com/abc-defg");
  // The meeting's address is the conference link and not the event's own url, though the event has
  // both.
  EXPECT_EQ(event.meeting_url, "https://meet.example.com/abc-defg");
  EXPECT_FALSE(event.is_private);
  EXPECT_TRUE(event.free);
  // The UID, a slash, then the start with its offset, which for UTC is +00:00.
  EXPECT_EQ(event.key, "details/2026-12-14T09:00:00+00:00");
}

// The fixture has a tick for each second, so this day holds 86,400 of them, far over the limit.
// The list is cut at its end and the read still counts as a success.
TEST(IcsCalendar, ListsTheEarliestThousandOfAWindowTooFull) {
  const auto ticks = read_ics_file(
      kFixtures / "secondly.ics",
      {.zone = &TimeZone::utc(), .from = at("2026-12-14T00:00:00Z"), .to = at("2026-12-15T00:00:00Z"),
       .me = {}});
  ASSERT_TRUE(ticks.has_value());
  ASSERT_EQ(ticks->size(), kMaxOccurrences);
  EXPECT_EQ(ticks->front().start, at("2026-12-14T00:00:00Z"));
  // With the first tick at 00:00:00 the thousandth is 999 seconds later, at 16 minutes and 39
  // seconds. Another value of kMaxOccurrences needs another time here.
  EXPECT_EQ(ticks->back().start, at("2026-12-14T00:16:39Z"));
}

// Each text lacks the VCALENDAR component: one is empty, one is prose, and one is an event that
// stands alone. The last shows that a component of another kind is not enough.
TEST(IcsCalendar, RefusesTextThatIsNotICalendar) {
  for (const std::string text : {"", "this is not a calendar\n", "BEGIN:VEVENT\nEND:VEVENT\n"}) {
    const auto read = read_ics_text(text, december_14_in_utc());
    ASSERT_FALSE(read.has_value()) << text;
    EXPECT_EQ(read.error(), "not an iCalendar file");
  }
  EXPECT_EQ(read_ics_file(kFixtures / "not_ical.ics", december_14_in_utc()).error(),
            "not an iCalendar file");
}

TEST(IcsCalendar, SkipsAFileOverTheLimitUnread) {
  testing::TempFolder folder;
  testing::write_file(folder / "big.ics", "");
  // Lengthens the empty file to one byte past the limit, the smallest size that has to be refused;
  // the added part reads as zeros, without the test writing it. truncate does not create a file,
  // so write_file has to come first.
  ASSERT_EQ(::truncate((folder / "big.ics").c_str(), kMaxCalendarFileBytes + 1), 0);
  const auto read = read_ics_file(folder / "big.ics", december_14_in_utc());
  ASSERT_FALSE(read.has_value());
  // The message differs from "not an iCalendar file", so the test tells a refusal for size from
  // one for content.
  EXPECT_EQ(read.error(), "larger than 32 MiB");
}

}  // namespace
}  // namespace glimra
