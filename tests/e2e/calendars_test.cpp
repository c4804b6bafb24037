// Calendars named in calendars.json, read by a stand-in for glimra-calendar-reader placed beside
// a copy of the program (glimra looks for the reader in its own folder).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "command_line_fixture.h"
#include "running_program.h"

namespace glimra {
namespace {

using testing::CommandLine;
using testing::expect_run;
using testing::ProgramRun;
using testing::read_file;
using testing::RunningProgram;
using testing::run_program;
using testing::write_file;
using testing::write_script;

// A meeting, a free focus block around it and an all-day holiday on Monday 2026-12-14 in Berlin.
constexpr const char* kReading =
    R"({"calendars":[{"name":"Team","kind":"file","events":3,"error":null,)"
    R"("read":"2026-12-14T07:59:30Z"},)"
    R"({"name":"cal.example.com","kind":"address","events":0,"error":"not fetched yet",)"
    R"("read":null}],)"
    R"("events":[)"
    R"({"calendar":"Team","title":"Holiday","start":"2026-12-14T00:00:00+01:00",)"
    R"("end":"2026-12-15T00:00:00+01:00","allDay":true,"free":false,"url":null,"key":"h1",)"
    R"("description":null,"location":null,"conference":null},)"
    R"({"calendar":"Team","title":"Focus","start":"2026-12-14T08:00:00+01:00",)"
    R"("end":"2026-12-14T12:00:00+01:00","allDay":false,"free":true,"url":null,)"
    R"("key":"f1/2026-12-14T07:00:00Z","description":null,"location":null,"conference":null},)"
    R"({"calendar":"Team","title":"Stand\u001b[2Jup","start":"2026-12-14T09:00:00+01:00",)"
    R"("end":"2026-12-14T09:30:00+01:00","allDay":false,"free":false,)"
    R"("url":"https://example.com/e/1","key":"s1/2026-12-14T08:00:00Z","description":null,)"
    R"("location":null,"conference":null}]})";

// The tests here run a private copy of glimra from `bin`, next to a shell script that plays the
// reader: the script notes its arguments in `calls` and prints a fixed reading. A test changes the
// answer, the calendar files or the clock, then checks what glimra prints and how often the reader
// ran.
class Calendars : public CommandLine {
 protected:
  // These paths are set while the object is constructed, before SetUp runs, so `folder` must
  // already hold its value once the base class is constructed.
  std::filesystem::path bin = folder / "bin";
  std::filesystem::path calendars_file = folder / "calendars.json";
  // Gains one line for each run of the reader and does not exist before the first. Tests that
  // expect no run rely on `read_file` giving an empty text for it.
  std::filesystem::path calls = folder / "reader-calls";

  // The base SetUp goes first, and what follows builds on its folders and environment. A test that
  // needs another calendar, list or reader overwrites these files afterwards.
  void SetUp() override {
    CommandLine::SetUp();
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(GLIMRA_BINARY, bin / "glimra");
    // Keeps the cache inside the test's own folder: a reading kept by one test cannot answer
    // another, and tests can look at the cache folder itself.
    environment["XDG_CACHE_HOME"] = (folder / "cache").string();
    write_settings(R"("visible": ["day"], "awareness": {})");
    write_file(home / "team.ics", "BEGIN:VCALENDAR\n");
    write_file(calendars_file, R"({"calendars": [{"path": "~/team.ics"}]})");
    install_reader(kReading);
  }

  // May be called again in the middle of a test to change the answer. The JSON goes through a file
  // of its own instead of into the script, so its quotes and backslashes need no shell quoting.
  // `echo "$@"` joins the arguments with single spaces, which is the form the tests compare.
  void install_reader(const std::string& answer, int exit_code = 0) const {
    write_file(folder / "reading.json", answer);
    write_script(bin / "glimra-calendar-reader",
                 "#!/bin/sh\necho \"$@\" >> '" + calls.string() + "'\ncat '" +
                     (folder / "reading.json").string() + "'\nexit " + std::to_string(exit_code) +
                     "\n");
  }

  ProgramRun copy(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), (bin / "glimra").string());
    return run_program(arguments, environment);
  }

  // Counts line ends, one per run, so the arguments glimra passes must not contain a line break
  // themselves.
  std::size_t reader_runs() const {
    const std::string text = read_file(calls);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }

  // `glimra join` on Monday at 09:10 in Berlin, while the stand-up is in progress. A stand-in page
  // handler on PATH writes the count and the words it was given into `opened`, whole by a rename.
  std::filesystem::path opened = folder / "opened";
  // Returns once glimra has ended, which can be before the page handler has written `opened`; a
  // test that expects a page has to wait for the file.
  ProgramRun join_during_the_standup() {
    // The shell's printf repeats its format for each argument, so one address gives `1|address|`,
    // and an address split into two words would give `2|...|...|`.
    write_script(bin / "xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + opened.string() +
                                       ".part'\nmv '" + opened.string() + ".part' '" +
                                       opened.string() + "'\n");
    // `bin` comes first so that this xdg-open is found before an installed one; the system folders
    // stay for the tools the scripts call, such as cat and mv.
    environment["PATH"] = bin.string() + ":/usr/bin:/bin";
    // The faked clock goes into a copy, so later runs with `environment` keep the real one. The
    // changed PATH does stay for the rest of the test.
    testing::Environment running = environment;
    // `$LIB` is filled in by the dynamic loader, not by a shell, so it must reach the program as
    // written.
    running["LD_PRELOAD"] = "/usr/$LIB/faketime/libfaketimeMT.so.1";
    running["FAKETIME"] = "@2026-12-14 09:10:00";
    // AddressSanitizer stops a program at the start when another library is loaded ahead of its
    // runtime, as the preloaded faketime is; this turns that check off.
    running["ASAN_OPTIONS"] = "verify_asan_link_order=0";
    return run_program({(bin / "glimra").string(), "join"}, running);
  }
};

// At 09:15 the free Focus block and the stand-up both run, and the busy one is shown; at 10:00
// only Focus is left; at 13:00 only the holiday is, and no event line appears.
TEST_F(Calendars, StatusShowsTheBusyEventBeforeTheFreeOneAndNeverAnAllDayOne) {
  struct Case {
    std::vector<std::string> form;
    std::string at;
    std::string out;
  };
  // The figures fit a day from 08:00 to 23:00: at 09:15, 1.25 of 15 hours are gone, which is 8.3%,
  // with 13h 45m left. The stand-up is then 15 of 30 minutes in, and at 10:00 Focus is 2 of 4
  // hours in. The escape character in the stand-up's title comes out as a space, so the terminal
  // does not take `[2J` as an order to clear the screen.
  const Case cases[] = {
      {.form = {"status"}, .at = "2026-12-14T09:15",
       .out = "Glimra \u00b7 Monday, Dec 14 \u00b7 09:15\n"
              "Day                 8.3%  13h 45m left\n"
              "Stand [2Jup        50.0%  09:00 \u2013 09:30\n"},
      {.form = {"status"}, .at = "2026-12-14T10:00",
       .out = "Glimra \u00b7 Monday, Dec 14 \u00b7 10:00\n"
              "Day                13.3%  13h left\n"
              "Focus              50.0%  08:00 \u2013 12:00\n"},
      {.form = {"status"}, .at = "2026-12-14T13:00",
       .out = "Glimra \u00b7 Monday, Dec 14 \u00b7 13:00\n"
              "Day                33.3%  10h left\n"},
      {.form = {"status", "--waybar"}, .at = "2026-12-14T09:15",
       .out = "{\"class\":\"early\",\"percentage\":8,\"text\":\"\u231b 8%  \U0001F4C5 50%\","
              "\"tooltip\":\"Day: 8.3%\\nStand [2Jup: 50.0%\"}\n"},
      {.form = {"status", "--format", "{event} {event.left}"}, .at = "2026-12-14T10:00",
       .out = "Focus 2h\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.form;
    // `--at` sets the moment, so these runs need no faked clock.
    arguments.insert(arguments.end(), {"--at", c.at});
    expect_run(copy(arguments), 0, c.out);
  }
}

TEST_F(Calendars, AllDayEventsShowWhenCalendarsJsonAsksForThem) {
  // The reader's answer is the same as without this setting, so it is glimra that leaves all-day
  // events out or lets them in.
  write_file(calendars_file, R"({"calendars": [{"path": "~/team.ics"}], "allDayEvents": true})");
  expect_run(copy({"status", "--format", "{event}", "--at", "2026-12-14T13:00"}), 0, "Holiday\n");
  // A busy event still comes first; the all-day one is busy too, and ends later.
  expect_run(copy({"status", "--format", "{event}", "--at", "2026-12-14T09:15"}), 0,
             "Stand [2Jup\n");
}

// An event from a calendar has id 0 and a null `editUrl`, even though the reading gives this one a
// `url`. The title keeps its escape character here, written as a JSON escape, unlike in the text
// forms.
TEST_F(Calendars, StatusJsonNamesNoToolIdForACalendarsEvent) {
  const ProgramRun run = copy({"status", "--json", "--at", "2026-12-14T09:15"});
  // Must stop the test on failure: without `"currentEvent"` in the output, the `substr` below
  // would throw.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Cuts out the text from this key up to `"generatedAt"`, so the rest of the report can change
  // without touching this test.
  const std::string current = run.out.substr(run.out.find("\"currentEvent\""));
  EXPECT_EQ(current.substr(0, current.find("\"generatedAt\"")),
            "\"currentEvent\": {\n"
            "    \"description\": null,\n"
            "    \"editUrl\": null,\n"
            "    \"elapsed\": 0.5,\n"
            "    \"end\": \"2026-12-14T09:30:00+01:00\",\n"
            "    \"id\": 0,\n"
            "    \"start\": \"2026-12-14T09:00:00+01:00\",\n"
            "    \"title\": \"Stand\\u001b[2Jup\"\n"
            "  },\n  ");
}

// Each run is a new process, so a reading can be used again only if it was kept on disk.
TEST_F(Calendars, AnUnchangedCalendarIsReadOnceAndAChangedOneAgain) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(copy({"status", "--at", "2026-12-14T09:15"}).exit_code, 0);
  EXPECT_EQ(reader_runs(), 1u);
  // Status asks for three whole local days: from midnight at the start of the day before to
  // midnight at the end of the day after the 14th.
  EXPECT_EQ(read_file(calls),
            "--calendars " + calendars_file.string() +
                " --from 2026-12-13T00:00:00+01:00 --to 2026-12-16T00:00:00+01:00\n");
  // The cache holds what the calendars say, so its folder must be open to its owner alone (0700).
  const auto kept = std::filesystem::status(folder / "cache/glimra").permissions();
  EXPECT_EQ(kept & std::filesystem::perms::all, std::filesystem::perms::owner_all);

  write_file(home / "team.ics", "BEGIN:VCALENDAR\nEND:VCALENDAR\n");
  ASSERT_EQ(copy({"status", "--at", "2026-12-14T09:15"}).exit_code, 0);
  EXPECT_EQ(reader_runs(), 2u);
  // Another zone is another reading.
  environment["TZ"] = "Asia/Tokyo";
  // Midnight in Tokyo comes eight hours before midnight in Berlin, so the same date stands for
  // another stretch of time.
  ASSERT_EQ(copy({"status", "--at", "2026-12-14T09:15"}).exit_code, 0);
  EXPECT_EQ(reader_runs(), 3u);
}

TEST_F(Calendars, ACalendarsFileThatDoesNotReadIsReportedAndSkipped) {
  write_file(calendars_file, "{\"calendars\": [\n  {\"path\": 3}\n]}");
  expect_run(copy({"status", "--format", "{event}", "--at", "2026-12-14T09:15"}), 0, "\n");
  EXPECT_EQ(reader_runs(), 0u);
  expect_run(copy({"calendars"}), 1, "",
             "Error: calendars.json: line 2: \"path\" must be a text that is not empty\n");
  // Only the exit code and the error are compared; what doctor prints on standard output is not
  // part of this test.
  const ProgramRun doctor = copy({"doctor"});
  EXPECT_EQ(doctor.exit_code, 1);
  EXPECT_EQ(doctor.err, "Error: calendars.json: line 2: \"path\" must be a text that is not empty\n");
}

TEST_F(Calendars, TheListingAndItsJson) {
  // The listing shows free and all-day events without being asked to, the all-day one first and
  // the others by start. The reading's 07:59:30Z appears as 08:59, in Berlin time and without
  // seconds.
  expect_run(copy({"calendars", "--at", "2026-12-14T12:00"}), 0,
             "Calendars in " + calendars_file.string() + "\n"
             "  Team \u00b7 file \u00b7 3 events \u00b7 read 08:59\n"
             "  cal.example.com \u00b7 address \u00b7 not fetched yet\n"
             "Monday, Dec 14\n"
             "  all day        Holiday \u00b7 Team\n"
             "  08:00 \u2013 12:00  Focus \u00b7 Team (free)\n"
             "  09:00 \u2013 09:30  Stand [2Jup \u00b7 Team\n");
  // Unlike status, the listing asks for just the day it shows, and passes `--refresh`.
  EXPECT_EQ(read_file(calls), "--calendars " + calendars_file.string() +
                                  " --from 2026-12-14T00:00:00+01:00 --to "
                                  "2026-12-15T00:00:00+01:00 --refresh\n");
  // Read on another day than the one listed: the reading's date is shown too.
  const ProgramRun next_day = copy({"calendars", "--at", "2026-12-15T12:00"});
  EXPECT_NE(next_day.out.find("\n  Team \u00b7 file \u00b7 3 events \u00b7 read Dec 14 08:59\n"),
            std::string::npos)
      << next_day.out;
  expect_run(copy({"calendars", "--json", "--at", "2026-12-14T12:00"}), 0, R"({
  "calendars": [
    {
      "name": "Team",
      "kind": "file",
      "events": 3,
      "error": null,
      "read": "2026-12-14T08:59:30+01:00"
    },
    {
      "name": "cal.example.com",
      "kind": "address",
      "events": 0,
      "error": "not fetched yet",
      "read": null
    }
  ],
  "events": [
    {
      "calendar": "Team",
      "title": "Holiday",
      "start": "2026-12-14T00:00:00+01:00",
      "end": "2026-12-15T00:00:00+01:00",
      "allDay": true,
      "free": false
    },
    {
      "calendar": "Team",
      "title": "Focus",
      "start": "2026-12-14T08:00:00+01:00",
      "end": "2026-12-14T12:00:00+01:00",
      "allDay": false,
      "free": true
    },
    {
      "calendar": "Team",
      "title": "Stand\u001b[2Jup",
      "start": "2026-12-14T09:00:00+01:00",
      "end": "2026-12-14T09:30:00+01:00",
      "allDay": false,
      "free": false
    }
  ]
}
)");
}

// The steps build on each other: the file starts out missing, gains two entries, refuses a third
// and loses the first, and the text compared below is what remains.
TEST_F(Calendars, AddAndRemoveEditTheFileAndNeverShowAnAddressWhole) {
  std::filesystem::remove(calendars_file);
  expect_run(copy({"calendars", "--json"}), 0, "{\n  \"calendars\": [],\n  \"events\": []\n}\n");
  // A webcal address is shown as https and cut after the host, because the path of such an address
  // can be what gives access to the calendar.
  expect_run(copy({"calendars", "add", "webcal://cal.example.com/private-1a2b/basic.ics"}), 0,
             "Added https://cal.example.com/\u2026 to " + calendars_file.string() + "\n");
  expect_run(copy({"calendars", "add", "~/team.ics", "--name", "Team"}), 0,
             "Added Team to " + calendars_file.string() + "\n");
  // The path decides what counts as a duplicate: the entry is found although it was added under a
  // name and this call gives none.
  expect_run(copy({"calendars", "add", "~/team.ics"}), 1, "",
             "Error: ~/team.ics is already in " + calendars_file.string() + "\n");
  // Removal takes the address in the same webcal form it was added with.
  expect_run(copy({"calendars", "remove", "webcal://cal.example.com/private-1a2b/basic.ics"}), 0,
             "Removed https://cal.example.com/\u2026 from " + calendars_file.string() + "\n");
  // The path keeps its `~` instead of the full home folder, and the two general settings are
  // written out with their defaults.
  EXPECT_EQ(read_file(calendars_file), R"({
  "calendars": [
    {
      "path": "~/team.ics",
      "name": "Team"
    }
  ],
  "allDayEvents": false,
  "refreshMinutes": 15
}
)");
  // The file was created by `add`, and must be readable and writable by its owner only, as it can
  // hold private addresses.
  EXPECT_EQ(std::filesystem::status(calendars_file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // A file that does not read is never rewritten.
  write_file(calendars_file, "{\"calendars\": [}");
  const ProgramRun refused = copy({"calendars", "add", "~/other.ics"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(read_file(calendars_file), "{\"calendars\": [}");
  // The syntax error is reported before the entry is looked for, and the message does not repeat
  // the address that was given.
  expect_run(copy({"calendars", "remove", "https://nowhere.example/secret"}), 1, "",
             "Error: calendars.json: line 1: syntax error while parsing value - unexpected '}'; "
             "expected '[', '{', or a literal (left as it is)\n");
}

// A reading with one busy event from 09:00 to 10:00, in progress at the faked 09:10. The title is
// put into the JSON as it is, so it must not contain quotes or backslashes.
std::string reading_with(const std::string& title) {
  return R"({"calendars":[{"name":"Team","kind":"file","events":1,"error":null}],"events":[)"
         R"({"calendar":"Team","title":")" + title + R"(","start":"2026-12-14T09:00:00+01:00",)"
         R"("end":"2026-12-14T10:00:00+01:00","allDay":false,"free":false,"url":null,"key":"k",)"
         R"("description":null,"location":null,"conference":null}]})";
}

// vdirsyncer and most editors replace a file by renaming a new one over it.
TEST_F(Calendars, AWatchNoticesACalendarFileOrVdirItemReplacedOrAddedByRename) {
  // The folder and its first item must exist before the watch starts, so that the second round
  // replaces an item and only the third adds one.
  std::filesystem::create_directories(home / "vdir");
  write_file(home / "vdir/item.ics", "BEGIN:VCALENDAR\n");
  write_file(calendars_file, R"({"calendars": [{"path": "~/team.ics"}, {"path": "~/vdir"}]})");
  install_reader(reading_with("Standup"));
  testing::Environment running = environment;
  running["LD_PRELOAD"] = "/usr/$LIB/faketime/libfaketimeMT.so.1";
  running["FAKETIME"] = "@2026-12-14 09:10:00";
  running["ASAN_OPTIONS"] = "verify_asan_link_order=0";  // the sanitized build, behind faketime
  RunningProgram watch({(bin / "glimra").string(), "status", "--format", "{event}", "--watch"},
                       running);
  // The first line may come before the calendars' events, which are read in the background.
  auto first = watch.read_line();
  // The early line is empty because `{event}` has nothing to show yet; at most one such line is
  // skipped.
  if (first == "") first = watch.read_line();
  EXPECT_EQ(first, "Standup");
  int round = 0;
  for (const auto& changed : {home / "team.ics", home / "vdir/item.ics", home / "vdir/new.ics"}) {
    // A new title each round makes the line proof of a fresh reading, not a repeat of the round
    // before.
    const std::string title = "Retro " + std::to_string(++round);
    // The new answer has to be in place before the rename: the watch may start the reader at once
    // and would otherwise get the old title.
    install_reader(reading_with(title));
    // Written in full under another name, so the calendar's own path changes in one step, by the
    // rename alone.
    write_file(folder / "replacement", "BEGIN:VCALENDAR\nX-ROUND:" + title + "\n");
    std::filesystem::rename(folder / "replacement", changed);
    EXPECT_EQ(watch.read_line(), title) << changed;
  }
}

// Monday's meetings in Berlin: one the user declined, and one just after midnight.
constexpr const char* kMondayIcs =
    "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//glimra tests//EN\n"
    "BEGIN:VEVENT\nUID:standup\nSUMMARY:Standup\n"
    "DTSTART:20261214T080000Z\nDTEND:20261214T083000Z\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:planning\nSUMMARY:Planning\n"
    "DTSTART:20261214T090000Z\nDTEND:20261214T093000Z\n"
    "ATTENDEE;PARTSTAT=DECLINED:mailto:ana@example.com\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:review\nSUMMARY:Review\n"
    "DTSTART:20261214T130000Z\nDTEND:20261214T140000Z\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:early\nSUMMARY:Early\n"
    "DTSTART:20261214T233000Z\nDTEND:20261215T000000Z\nEND:VEVENT\n"
    "END:VCALENDAR\n";

// Through the reader itself, which alone knows what the user declined.
TEST_F(Calendars, TheNextEventAtEachMoment) {
#ifndef GLIMRA_CALENDAR_READER_BINARY
  GTEST_SKIP() << "built without the calendar reader";
#else
  std::filesystem::remove(bin / "glimra-calendar-reader");
  std::filesystem::copy_file(GLIMRA_CALENDAR_READER_BINARY, bin / "glimra-calendar-reader");
  write_file(home / "team.ics", kMondayIcs);
  // `me` says which attendee is the user. Its address matches the declined ATTENDEE of Planning,
  // which is why that meeting must not show up as next.
  write_file(calendars_file, R"({"calendars": [{"path": "~/team.ics", "name": "Team",
                                                "me": ["ana@example.com"]}]})");
  // The events are stored in UTC, an hour behind Berlin: Standup is at 09:00, Review at 14:00 and
  // Early at 00:30 on the 15th. At 14:30 Review is in progress and Early is 10h away, past
  // midnight. At 00:45 nothing follows, and the four fields of the next event are empty while the
  // text around them stays.
  const struct {
    std::string_view at;
    std::string_view line;
  } cases[] = {
      {.at = "2026-12-14T08:00", .line = "[] Standup|1h|09:00|Team\n"},
      // Between two, with the declined one in between left out.
      {.at = "2026-12-14T09:45", .line = "[] Review|4h 15m|14:00|Team\n"},
      {.at = "2026-12-14T09:15", .line = "[Standup] Review|4h 45m|14:00|Team\n"},
      {.at = "2026-12-14T14:30", .line = "[Review] Early|10h|00:30|Team\n"},
      {.at = "2026-12-14T23:00", .line = "[] Early|1h 30m|00:30|Team\n"},
      {.at = "2026-12-15T00:45", .line = "[Early] |||\n"},
  };
  for (const auto& c : cases) {
    expect_run(copy({"status", "--format", "[{event}] {next}|{next.in}|{next.start}|{next.calendar}",
                     "--at", std::string{c.at}}),
               0, std::string{c.line});
  }
#endif
}

// Hiding replaces the titles but keeps times and shares: the stand-up is still 50.0% at 09:15.
TEST_F(Calendars, HiddenTitlesAreBusyInStatusButTheNextEventStillCounts) {
  write_file(calendars_file,
             R"({"calendars": [{"path": "~/team.ics"}], "hideTitles": true, "nextEventMinutes": 30})");
  expect_run(copy({"status", "--at", "2026-12-14T09:15"}), 0,
             "Glimra \u00b7 Monday, Dec 14 \u00b7 09:15\n"
             "Day                 8.3%  13h 45m left\n"
             "Busy               50.0%  09:00 \u2013 09:30\n");
  // At 08:30 the event in progress is the free Focus block, which becomes Busy too. The stand-up
  // starts in exactly 30 minutes, so the limit of `nextEventMinutes` includes its last minute.
  expect_run(copy({"status", "--format", "{event} then {next} at {next.start}", "--at",
                   "2026-12-14T08:30"}),
             0, "Busy then Busy at 09:00\n");
  // Written back as they were by an edit of the list.
  expect_run(copy({"calendars", "add", "~/other.ics"}), 0,
             "Added ~/other.ics to " + calendars_file.string() + "\n");
  const std::string rewritten = read_file(calendars_file);
  // Both settings must survive an edit that does not concern them. A file without them does not
  // gain them, as the text compared in the add and remove test shows.
  EXPECT_NE(rewritten.find("\"nextEventMinutes\": 30,\n  \"hideTitles\": true\n}"),
            std::string::npos)
      << rewritten;
}

// The stand-up in the reading has a `url` but a null `conference`, so the page of an event does
// not count as a meeting to join.
TEST_F(Calendars, JoinSaysWhenThereIsNothingToJoin) {
  // Standup is in progress, but the calendar gives it no meeting.
  const ProgramRun run = join_during_the_standup();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error: nothing to join\n");
  EXPECT_FALSE(std::filesystem::exists(opened));
}

// The meeting of the event in progress, as the reader finds it among the event's texts: a
// Google Meet property before a Zoom address wrapped in mail markup in the description.
TEST_F(Calendars, JoinOpensTheMeetingOfTheEventInProgress) {
#ifndef GLIMRA_CALENDAR_READER_BINARY
  GTEST_SKIP() << "built without the calendar reader";
#else
  std::filesystem::remove(bin / "glimra-calendar-reader");
  std::filesystem::copy_file(GLIMRA_CALENDAR_READER_BINARY, bin / "glimra-calendar-reader");
  // The Google property stands after the description here, so it is not the order in the file that
  // puts it first.
  write_file(home / "team.ics",
             "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//glimra tests//EN\n"
             "BEGIN:VEVENT\nUID:standup\nSUMMARY:Standup\n"
             "DTSTART:20261214T080000Z\nDTEND:20261214T083000Z\n"
             "DESCRIPTION:Join: <https://zoom.us/j/1?pwd=a&amp;b>.\n"
             "X-GOOGLE-CONFERENCE:https://meet.google.com/abc-defg-hij\nEND:VEVENT\n"
             "END:VCALENDAR\n");
  write_file(calendars_file, R"({"calendars": [{"path": "~/team.ics"}]})");
  const ProgramRun run = join_during_the_standup();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The page handler may still be at work when glimra has ended; this waits up to ten seconds, in
  // steps of 10 ms.
  for (int i = 0; i < 1000 && !std::filesystem::exists(opened); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds{10});
  }
  // One argument, the whole address. The Zoom address from the description is not opened as well.
  EXPECT_EQ(read_file(opened), "1|https://meet.google.com/abc-defg-hij|");
#endif
}

// Without the list there is nothing to read: status shows the day alone, and not even the cache
// folder is created.
TEST_F(Calendars, WithoutCalendarsJsonTheReaderNeverRuns) {
  std::filesystem::remove(calendars_file);
  const ProgramRun with = copy({"status", "--at", "2026-12-14T09:15"});
  EXPECT_EQ(with.out, "Glimra \u00b7 Monday, Dec 14 \u00b7 09:15\n"
                      "Day                 8.3%  13h 45m left\n");
  EXPECT_EQ(reader_runs(), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "cache"));
}

}  // namespace
}  // namespace glimra
