// glimra-calendar-reader run as glimra runs it: calendars.json, a window, HOME and TZ in, one
// line of JSON out.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "glimra/time_text.h"
#include "local_http_server.h"
#include "run_program.h"
#include "temp_folder.h"

namespace glimra {
namespace {

// The text with every `,"read":"…"` and `,"read":null` taken out (a string here never holds an
// escaped quote: it is an RFC 3339 time).
std::string without_read_members(std::string_view text) {
  // The leading comma belongs to the match, so what remains is still valid JSON:
  // `{"name":"Work","read":null}` becomes `{"name":"Work"}`. A "read" that came first in its
  // object would have no comma before it and would stay.
  constexpr std::string_view kMember = R"(,"read":)";
  std::string out;
  // `at` is where the text not yet copied begins. The loop has no condition because the return
  // below, taken once no member is left, is its way out.
  for (std::size_t at = 0;;) {
    const std::size_t member = text.find(kMember, at);
    if (member == std::string_view::npos) return out.append(text.substr(at));
    out.append(text.substr(at, member - at));
    std::size_t end = member + kMember.size();
    // A value that is neither null nor a string keeps `end` just after the colon: the key goes but
    // the value stays in the text, so a comparison with the expected line fails.
    if (text.substr(end).starts_with("null")) {
      end += 4;
    } else if (text.substr(end).starts_with("\"")) {
      // The search starts one past the opening quote, or it would find that one again. Without a
      // closing quote the rest of the text is dropped, and the next search ends the loop.
      const std::size_t close = text.find('"', end + 1);
      end = close == std::string_view::npos ? text.size() : close + 1;
    }
    at = end;
  }
}

const std::filesystem::path kFixtures = GLIMRA_READER_FIXTURES;

// googletest builds a new object for each test, so the folders, settings and kept readings of one
// test are not seen by another. Runs within one test share them, which the tests of kept readings
// and fetched copies depend on.
class ReaderProgram : public ::testing::Test {
 protected:
  // ~/calendars/work: a vdir with two items, a synchroniser's temporary file, a file without
  // extension and the displayname and color files; ~/team.ics: a file.
  ReaderProgram() {
    // Creating this path also creates home(), which copy_file below needs for team.ics: it makes
    // no folders itself.
    const auto work = home() / "calendars" / "work";
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(kFixtures / "weekly_byday_exdate.ics", work / "standup.ics");
    std::filesystem::copy_file(kFixtures / "details.ics", work / "review.ics");
    // This file and the next hold a real calendar, whose "Gym" event falls on 14 December. If the
    // reader took either for an item, the event would show up in the tests whose window covers
    // that day.
    std::filesystem::copy_file(kFixtures / "floating.ics", work / "gym.ics.tmp");
    std::filesystem::copy_file(kFixtures / "floating.ics", work / "gym");
    // The folder is called "work", so a source named "Work" in the output got its name from here,
    // with the line end dropped.
    testing::write_file(work / "displayname", "Work\n");
    testing::write_file(work / "color", "#ff0000\n");
    std::filesystem::copy_file(kFixtures / "all_day.ics", home() / "team.ics");
    // One source takes its name from its folder and the other from its settings. Both paths need
    // HOME to be set for the run, as read_as_written does.
    write_settings(R"({"calendars": [{"path": "~/calendars/*"},
                                     {"path": "~/team.ics", "name": "Team"}]})");
  }

  std::filesystem::path home() const { return folder_ / "home"; }
  void write_settings(const std::string& text) const {
    testing::write_file(folder_ / "calendars.json", text);
  }

  // The run with every source's "read" member left out: when it was read is the moment of the
  // run, held by a test of its own.
  testing::ProgramRun read(const std::string& tz, const std::string& from, const std::string& to,
                           std::vector<std::string> extra = {}) const {
    testing::ProgramRun run = read_as_written(tz, from, to, std::move(extra));
    // Only standard output is changed; the exit code and standard error stay as the program left
    // them.
    run.out = without_read_members(run.out);
    return run;
  }

  testing::ProgramRun read_as_written(const std::string& tz, const std::string& from,
                                      const std::string& to, std::vector<std::string> extra) const {
    // Takes no default for `extra`, unlike read(). The arguments required come first and those in
    // `extra` last, as a user would add --refresh.
    std::vector<std::string> argv{GLIMRA_READER_BINARY,
                                  "--calendars",
                                  (folder_ / "calendars.json").string(),
                                  "--from",
                                  from,
                                  "--to",
                                  to};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // The cache lies inside the test's own folder: a second run in the same test finds what the
    // first one kept, and the readings can be inspected and altered through readings().
    return testing::run_program(
        argv,
        {{"HOME", home().string()}, {"TZ", tz}, {"XDG_CACHE_HOME", (folder_ / "cache").string()}});
  }

  // Must stay the path the reader makes from XDG_CACHE_HOME. It exists once a run has kept
  // something, and iterating over it before that throws.
  std::filesystem::path readings() const { return folder_ / "cache" / "glimra" / "readings"; }

  // Every kept reading with `from` written as `to`.
  void rewrite_readings(const std::string& from, const std::string& to) const {
    // The replacement works on the file as encoded, wherever the text occurs, so an event's title
    // and its JSON change together. `from` must not be empty and should hold no character that the
    // encoding escapes, such as a tab.
    for (const auto& entry : std::filesystem::directory_iterator{readings()}) {
      std::string text = testing::read_file(entry.path());
      for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        // Goes on after the replacement, so that a `to` which contains `from` is not replaced
        // again without end.
        at += to.size();
      }
      testing::write_file(entry.path(), text);
    }
  }

  // Files as a synchroniser leaves them after a while: modified an hour ago.
  static void age(const std::filesystem::path& file) {
    // An hour is far beyond the two seconds that KeptUnit::serves wants between a file's
    // modification and its reading. Setting the modification time also moves the file's change
    // time to now, so a file has to be aged before the run whose reading is meant to serve.
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::hours{1});
  }
  void age_items() const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator{home()}) {
      if (entry.is_regular_file()) age(entry.path());
    }
  }

  // Holds calendars.json, the home folder and the cache side by side, so settings and kept
  // readings are not among the files that age_items() touches.
  testing::TempFolder folder_;
};

TEST_F(ReaderProgram, WritesTheWindowsEventsOfAFolderAndAFile) {
  // One day in Berlin. Offsite began two days earlier but lasts until the 17th, so it overlaps the
  // window; the design review of the 14th does not, and Work counts one event.
  const auto run = read("Europe/Berlin", "2026-12-16T00:00:00+01:00", "2026-12-17T00:00:00+01:00");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Events come in order of their start, not of their source: Team's precedes Work's although Work
  // is listed first. Keys hold the start in UTC, so midnight of the 14th in Berlin reads 23:00 on
  // the 13th.
  EXPECT_EQ(run.out,
            R"({"calendars":[{"name":"Work","kind":"folder","events":1,"error":null},)"
            R"({"name":"Team","kind":"file","events":1,"error":null}],"events":[)"
            R"({"calendar":"Team","title":"Offsite","start":"2026-12-14T00:00:00+01:00",)"
            R"("end":"2026-12-17T00:00:00+01:00","allDay":true,"free":true,"url":null,)"
            R"("key":"offsite/2026-12-13T23:00:00+00:00","description":null,"location":null,)"
            R"("conference":null,"meeting":null,"private":false},)"
            R"({"calendar":"Work","title":"Standup","start":"2026-12-16T09:00:00+01:00",)"
            R"("end":"2026-12-16T09:15:00+01:00","allDay":false,"free":false,"url":null,)"
            R"("key":"weekly-exdate/2026-12-16T08:00:00+00:00","description":null,)"
            R"("location":null,"conference":null,"meeting":null,"private":false}]})"
            "\n");
}

// What a run reads is kept (its events altered here to show where they come from): the next
// run reads again only the item that changed, and everything after a change of zone.
TEST_F(ReaderProgram, ReadsAgainOnlyWhatChangedSinceItsLastRun) {
  // Without this the files would have been written moments before the first run, their readings
  // would not serve again, and none of the altered titles below would appear.
  age_items();
  const std::string from = "2026-12-14T00:00:00+01:00";
  const std::string to = "2026-12-21T00:00:00+01:00";
  const auto first = read("Europe/Berlin", from, to);
  // Stops here on failure, since the steps below alter what this run kept.
  ASSERT_EQ(first.exit_code, 0) << first.err;
  rewrite_readings("Standup", "Kept standup");
  rewrite_readings("Offsite", "Kept offsite");
  rewrite_readings("Design review", "Kept review");
  // The distinct titles in alphabetical order. A recurring event gives its title several times in
  // a week, and std::unique drops neighbours only, hence the sort first.
  const auto titles = [](const std::string& out) {
    std::vector<std::string> found;
    const auto document = nlohmann::json::parse(out);
    for (const auto& event : document.at("events")) {
      found.push_back(event.at("title").get<std::string>());
    }
    std::ranges::sort(found);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  };
  // No calendar file contains these titles, so finding them all shows that this run took its
  // events from the kept readings.
  EXPECT_EQ(titles(read("Europe/Berlin", from, to).out),
            (std::vector<std::string>{"Kept offsite", "Kept review", "Kept standup"}));

  // One item replaced by rename, as a synchroniser does, with the size it had.
  const auto work = home() / "calendars" / "work";
  // Both titles have 13 characters, so the size cannot give the change away. The old and new files
  // exist together until the rename, so the new one has another inode.
  std::string review = testing::read_file(work / "review.ics");
  review.replace(review.find("Design review"), 13, "Design a view");
  testing::write_file(work / ".review.ics.tmp", review);
  std::filesystem::rename(work / ".review.ics.tmp", work / "review.ics");
  // The folder's other item still serves from what was kept: a changed item costs the reading of
  // that item, not of its whole folder.
  EXPECT_EQ(titles(read("Europe/Berlin", from, to).out),
            (std::vector<std::string>{"Design a view", "Kept offsite", "Kept standup"}));
  // The file rewritten in place and its time set back: its change time still tells.
  testing::write_file(home() / "team.ics", testing::read_file(home() / "team.ics"));
  // The contents are the same as before, so the return from "Kept offsite" to "Offsite" can come
  // only from reading the file again.
  age(home() / "team.ics");
  EXPECT_EQ(titles(read("Europe/Berlin", from, to).out),
            (std::vector<std::string>{"Design a view", "Kept standup", "Offsite"}));

  // Besides the zone, the window moves by an hour: midnight in Berlin is 23:00 UTC of the day
  // before. "Standup" loses its altered title although its file did not change.
  EXPECT_EQ(titles(read("UTC", "2026-12-14T00:00:00Z", "2026-12-21T00:00:00Z").out),
            (std::vector<std::string>{"Design a view", "Offsite", "Standup"}));
  // The mask leaves the nine permission bits and the three special ones to compare: the folder
  // must be exactly 0700 and the files below 0600, as they hold the titles and details of private
  // calendars.
  EXPECT_EQ(std::filesystem::status(readings()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  for (const auto& entry : std::filesystem::directory_iterator{readings()}) {
    EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
}

// Each source says when it was read: a file or folder when the reader last read it (not again
// while it did not change), an address when its copy was last fetched; never, for one without.
TEST_F(ReaderProgram, SaysWhenEachSourceWasLastRead) {
  // Needed for the last check: files modified just before the first run would be read again by the
  // second and get a later time.
  age_items();
  // No run here passes --refresh, so the address stays without a copy and its "read" is null.
  write_settings(R"({"calendars": [{"path": "~/calendars/*"}, {"path": "~/team.ics"},
                                   {"url": "https://calendar.example.com/secret/basic.ics"}]})");
  const auto read_times = [&] {
    // Uses read_as_written because read() would take out the very member looked at here.
    const auto run = read_as_written("UTC", "2026-12-14T00:00:00Z", "2026-12-15T00:00:00Z", {});
    std::vector<nlohmann::json> times;
    const auto document = nlohmann::json::parse(run.out);
    for (const auto& source : document.at("calendars")) {
      times.push_back(source.at("read"));
    }
    return times;
  };
  // The written time may be coarser than the clock, and cutting off its fraction could put it
  // before an instant taken exactly; a second of slack allows for that.
  const auto before = std::chrono::system_clock::now() - std::chrono::seconds{1};
  const auto first = read_times();
  // The indexes below would run past the end with fewer sources.
  ASSERT_EQ(first.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(first[i].is_string()) << first[i];
    const auto instant = parse_rfc3339_millis(first[i].get<std::string>());
    ASSERT_TRUE(instant.has_value()) << first[i];
    EXPECT_GE(*instant, before);
    EXPECT_LE(*instant, std::chrono::system_clock::now());
    // UTC is written as an offset too, not as "Z".
    EXPECT_TRUE(first[i].get<std::string>().ends_with("+00:00")) << first[i];
  }
  EXPECT_TRUE(first[2].is_null());
  // Compared as written, to the last digit: a source read again by the second run would carry a
  // later time.
  EXPECT_EQ(read_times(), first);
}

TEST_F(ReaderProgram, WritesInstantsInTheZoneOfTz) {
  // The same fixtures as in Berlin, with another day as window: the design review at 09:00 UTC is
  // written as 04:00-05:00.
  const auto run =
      read("America/New_York", "2026-12-14T00:00:00-05:00", "2026-12-15T00:00:00-05:00");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // An all-day event starts at midnight of the zone in TZ, so Offsite's key is 05:00 UTC on the
  // 14th here, where Berlin gives 23:00 on the 13th. The `\n` in the description is JSON's escape
  // inside a raw string; the last one is a real line end.
  EXPECT_EQ(run.out,
            R"({"calendars":[{"name":"Work","kind":"folder","events":1,"error":null},)"
            R"({"name":"Team","kind":"file","events":1,"error":null}],"events":[)"
            R"({"calendar":"Team","title":"Offsite","start":"2026-12-14T00:00:00-05:00",)"
            R"("end":"2026-12-17T00:00:00-05:00","allDay":true,"free":true,"url":null,)"
            R"("key":"offsite/2026-12-14T05:00:00+00:00","description":null,"location":null,)"
            R"("conference":null,"meeting":null,"private":false},)"
            R"({"calendar":"Work","title":"Design review","start":"2026-12-14T04:00:00-05:00",)"
            R"("end":"2026-12-14T05:00:00-05:00","allDay":false,"free":true,)"
            R"("url":"https://example.com/review","key":"details/2026-12-14T09:00:00+00:00",)"
            R"("description":"Agenda:\n1. Colours, fonts","location":"Room 4",)"
            R"("conference":"https://meet.example.com/abc-defg",)"
            R"("meeting":"https://meet.example.com/abc-defg","private":false}]})"
            "\n");
}

TEST_F(ReaderProgram, EndsAnEventWithItsMeetingAndWhetherItIsPrivate) {
  // The title has a colon of its own, which must not cut the value short. The link stands in angle
  // brackets in LOCATION: "location" keeps them, "meeting" holds the bare link, and "conference"
  // stays null.
  testing::write_file(home() / "one.ics",
                      "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//glimra tests//EN\nBEGIN:VEVENT\n"
                      "UID:one\nSUMMARY:1:1\nCLASS:PRIVATE\nLOCATION:<https://meet.jit.si/Ana>\n"
                      "DTSTART:20261214T100000Z\nDTEND:20261214T103000Z\nEND:VEVENT\nEND:VCALENDAR\n");
  write_settings(R"({"calendars": [{"path": "~/one.ics", "name": "Mine"}]})");
  const auto run = read("UTC", "2026-12-14T00:00:00Z", "2026-12-15T00:00:00Z");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            R"({"calendars":[{"name":"Mine","kind":"file","events":1,"error":null}],"events":[)"
            R"({"calendar":"Mine","title":"1:1","start":"2026-12-14T10:00:00+00:00",)"
            R"("end":"2026-12-14T10:30:00+00:00","allDay":false,"free":false,"url":null,)"
            R"("key":"one/2026-12-14T10:00:00+00:00","description":null,)"
            R"("location":"<https://meet.jit.si/Ana>","conference":null,)"
            R"("meeting":"https://meet.jit.si/Ana","private":true}]})"
            "\n");
}

TEST_F(ReaderProgram, ReportsASourceThatDoesNotReadAndGoesOn) {
  // libical complains of this one on standard error, which glimra would show.
  testing::write_file(home() / "calendars" / "work" / "broken.ics", "END:VEVENT\nnot a calendar\n");
  write_settings(R"({"calendars": [{"path": "~/calendars/work", "name": "Work"},
                                   {"url": "https://calendar.example.com/secret/basic.ics"}]})");
  const auto run = read("UTC", "2026-12-16T00:00:00Z", "2026-12-17T00:00:00Z");
  // A source that fails is reported in its own "error" and does not change the exit code. The
  // folder's sound items still give their events.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // An address without a name in the settings is listed by its host, so the rest of the URL, which
  // may be secret, stays out of the output.
  EXPECT_EQ(run.out,
            R"({"calendars":[{"name":"Work","kind":"folder","events":1,)"
            R"("error":"broken.ics: not an iCalendar file"},)"
            R"({"name":"calendar.example.com","kind":"address","events":0,)"
            R"("error":"not fetched yet"}],"events":[)"
            R"({"calendar":"Work","title":"Standup","start":"2026-12-16T08:00:00+00:00",)"
            R"("end":"2026-12-16T08:15:00+00:00","allDay":false,"free":false,"url":null,)"
            R"("key":"weekly-exdate/2026-12-16T08:00:00+00:00","description":null,)"
            R"("location":null,"conference":null,"meeting":null,"private":false}]})"
            "\n");
}

TEST_F(ReaderProgram, ReadsAnAddressFromTheCopyItRefreshesWhenStale) {
  // The handler answers while the test's own thread waits for the program, so the flag is shared
  // between threads. It is declared before the server, and so outlives it.
  std::atomic<bool> failing = false;
  testing::LocalHttpServer server{[&](const testing::HttpRequest&) -> std::optional<std::string> {
    if (failing) return testing::http_response(500);
    return testing::http_response(200, {"ETag: \"v1\""}, testing::read_file(kFixtures / "floating.ics"));
  }};
  // Fifteen minutes is far longer than this test takes, so the copy is still fresh in the later
  // runs.
  write_settings(R"({"calendars": [{"url": ")" + server.address("/secret-1a2b/basic.ics") +
                 R"(", "name": "Remote"}], "refreshMinutes": 15})");
  // The item gives its time without a zone: 09:00 is taken as Berlin time, which makes the key
  // 08:00 UTC. All three runs must write this same line.
  const std::string listed =
      R"({"calendars":[{"name":"Remote","kind":"address","events":1,"error":null}],"events":[)"
      R"({"calendar":"Remote","title":"Gym","start":"2026-12-14T09:00:00+01:00",)"
      R"("end":"2026-12-14T10:00:00+01:00","allDay":false,"free":false,"url":null,)"
      R"("key":"floating/2026-12-14T08:00:00+00:00","description":null,"location":null,)"
      R"("conference":null,"meeting":null,"private":false}]})"
      "\n";
  // The first run needs --refresh: without it an address that has no copy yet is reported as "not
  // fetched yet".
  const auto fetched = read("Europe/Berlin", "2026-12-14T00:00:00+01:00",
                            "2026-12-15T00:00:00+01:00", {"--refresh"});
  EXPECT_EQ(fetched.exit_code, 0) << fetched.err;
  EXPECT_EQ(fetched.out, listed);
  // The copy serves: without --refresh, and with it while the copy is fresh, nothing is asked.
  failing = true;
  for (const auto& extra : {std::vector<std::string>{}, std::vector<std::string>{"--refresh"}}) {
    const auto again =
        read("Europe/Berlin", "2026-12-14T00:00:00+01:00", "2026-12-15T00:00:00+01:00", extra);
    EXPECT_EQ(again.out, listed);
  }
  // The output alone could not tell a run that asked nothing from one that failed and fell back on
  // the copy; the count of requests can.
  EXPECT_EQ(server.requests().size(), 1u);
  // What is kept of the address's reading never names it.
  for (const auto& entry : std::filesystem::directory_iterator{readings()}) {
    EXPECT_EQ(testing::read_file(entry.path()).find("secret-1a2b"), std::string::npos);
  }
}

TEST_F(ReaderProgram, SaysWhyAnAddressCouldNotBeFetchedWithoutItsSecret) {
  testing::LocalHttpServer server{
      [](const testing::HttpRequest&) { return testing::http_response(404); }};
  write_settings(R"({"calendars": [{"url": ")" + server.address("/secret-1a2b/basic.ics") + R"("}]})");
  const auto run =
      read("UTC", "2026-12-14T00:00:00Z", "2026-12-15T00:00:00Z", {"--refresh"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const auto document = nlohmann::json::parse(run.out);
  const auto& calendar = document.at("calendars").at(0);
  EXPECT_EQ(calendar.at("kind"), "address");
  // Reading a null as a string below would throw, so the test stops here if no error was given.
  ASSERT_TRUE(calendar.at("error").is_string());
  const std::string error = calendar.at("error");
  // The reason must come from the failed attempt, not be the text for an address that was never
  // tried. The search below covers the whole output, so the path may not slip in through another
  // member either.
  EXPECT_NE(error, "not fetched yet");
  EXPECT_EQ(run.out.find("secret-1a2b"), std::string::npos) << run.out;
}

TEST_F(ReaderProgram, StopsOnCalendarsJsonThatDoesNotRead) {
  std::filesystem::remove(folder_ / "calendars.json");
  const auto missing = read("UTC", "2026-12-16T00:00:00Z", "2026-12-17T00:00:00Z");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  // Compared in full: the message names the file without its folder and ends with the system's own
  // reason. Nothing goes to standard output, so glimra gets no half-written JSON.
  EXPECT_EQ(missing.err, "Error: calendars.json: could not read: No such file or directory\n");

  // The wrong value stands on the second line, which the message must point at. What follows the
  // line number is left open.
  write_settings("{\n  \"calendars\": 4\n}\n");
  const auto wrong = read("UTC", "2026-12-16T00:00:00Z", "2026-12-17T00:00:00Z");
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.out, "");
  EXPECT_TRUE(wrong.err.starts_with("Error: calendars.json: line 2: ")) << wrong.err;
}

TEST_F(ReaderProgram, RefusesArgumentsItDoesNotKnow) {
  // In order: no arguments, --to left out, a date without a time, a window that ends before it
  // starts, --to given twice, and an argument with no option before it.
  const std::vector<std::vector<std::string>> wrong_arguments{
      {},
      {"--calendars", "x.json", "--from", "2026-12-16T00:00:00Z"},
      {"--calendars", "x.json", "--from", "2026-12-16", "--to", "2026-12-17T00:00:00Z"},
      {"--calendars", "x.json", "--from", "2026-12-17T00:00:00Z", "--to", "2026-12-16T00:00:00Z"},
      {"--calendars", "x.json", "--from", "2026-12-16T00:00:00Z", "--to", "2026-12-17T00:00:00Z",
       "--to", "2026-12-18T00:00:00Z"},
      {"--calendars", "x.json", "--from", "2026-12-16T00:00:00Z", "--to", "2026-12-17T00:00:00Z",
       "https://calendar.example.com/secret"},
  };
  for (const auto& arguments : wrong_arguments) {
    std::vector<std::string> argv{GLIMRA_READER_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto run = testing::run_program(argv, {});
    // Wrong arguments give 2, where unreadable settings give 1. No x.json is created here, so the
    // complete lists show that arguments are checked before the file is opened.
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(run.out, "");
    // The same text for each case, without repeating what was passed: the address in the last one
    // does not reach standard error.
    EXPECT_EQ(run.err,
              "usage: glimra-calendar-reader --calendars FILE --from INSTANT --to INSTANT "
              "[--refresh]\n");
  }
}

}  // namespace
}  // namespace glimra
