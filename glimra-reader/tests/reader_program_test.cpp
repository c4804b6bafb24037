// glimra-calendar-reader run as glimra runs it: calendars.json, a window, HOME and TZ in, one
// line of JSON out.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local_http_server.h"
#include "run_program.h"
#include "temp_folder.h"

namespace glimra {
namespace {

const std::filesystem::path kFixtures = GLIMRA_READER_FIXTURES;

class ReaderProgram : public ::testing::Test {
 protected:
  // ~/calendars/work: a vdir with two items, a synchroniser's temporary file, a file without
  // extension and the displayname and color files; ~/team.ics: a file.
  ReaderProgram() {
    const auto work = home() / "calendars" / "work";
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(kFixtures / "weekly_byday_exdate.ics", work / "standup.ics");
    std::filesystem::copy_file(kFixtures / "details.ics", work / "review.ics");
    std::filesystem::copy_file(kFixtures / "floating.ics", work / "gym.ics.tmp");
    std::filesystem::copy_file(kFixtures / "floating.ics", work / "gym");
    testing::write_file(work / "displayname", "Work\n");
    testing::write_file(work / "color", "#ff0000\n");
    std::filesystem::copy_file(kFixtures / "all_day.ics", home() / "team.ics");
    write_settings(R"({"calendars": [{"path": "~/calendars/*"},
                                     {"path": "~/team.ics", "name": "Team"}]})");
  }

  std::filesystem::path home() const { return folder_ / "home"; }
  void write_settings(const std::string& text) const {
    testing::write_file(folder_ / "calendars.json", text);
  }

  testing::ProgramRun read(const std::string& tz, const std::string& from, const std::string& to,
                           std::vector<std::string> extra = {}) const {
    std::vector<std::string> argv{GLIMRA_READER_BINARY, "--calendars",
                                  (folder_ / "calendars.json").string(), "--from", from, "--to", to};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return testing::run_program(argv, {{"HOME", home().string()},
                                       {"TZ", tz},
                                       {"XDG_CACHE_HOME", (folder_ / "cache").string()}});
  }

  testing::TempFolder folder_;
};

TEST_F(ReaderProgram, WritesTheWindowsEventsOfAFolderAndAFile) {
  const auto run = read("Europe/Berlin", "2026-12-16T00:00:00+01:00", "2026-12-17T00:00:00+01:00");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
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

TEST_F(ReaderProgram, WritesInstantsInTheZoneOfTz) {
  const auto run =
      read("America/New_York", "2026-12-14T00:00:00-05:00", "2026-12-15T00:00:00-05:00");
  EXPECT_EQ(run.exit_code, 0) << run.err;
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
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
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
  std::atomic<bool> failing = false;
  testing::LocalHttpServer server{[&](const testing::HttpRequest&) -> std::optional<std::string> {
    if (failing) return testing::http_response(500);
    return testing::http_response(200, {"ETag: \"v1\""}, testing::read_file(kFixtures / "floating.ics"));
  }};
  write_settings(R"({"calendars": [{"url": ")" + server.address("/secret-1a2b/basic.ics") +
                 R"(", "name": "Remote"}], "refreshMinutes": 15})");
  const std::string listed =
      R"({"calendars":[{"name":"Remote","kind":"address","events":1,"error":null}],"events":[)"
      R"({"calendar":"Remote","title":"Gym","start":"2026-12-14T09:00:00+01:00",)"
      R"("end":"2026-12-14T10:00:00+01:00","allDay":false,"free":false,"url":null,)"
      R"("key":"floating/2026-12-14T08:00:00+00:00","description":null,"location":null,)"
      R"("conference":null,"meeting":null,"private":false}]})"
      "\n";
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
  EXPECT_EQ(server.requests().size(), 1u);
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
  ASSERT_TRUE(calendar.at("error").is_string());
  const std::string error = calendar.at("error");
  EXPECT_NE(error, "not fetched yet");
  EXPECT_EQ(run.out.find("secret-1a2b"), std::string::npos) << run.out;
}

TEST_F(ReaderProgram, StopsOnCalendarsJsonThatDoesNotRead) {
  std::filesystem::remove(folder_ / "calendars.json");
  const auto missing = read("UTC", "2026-12-16T00:00:00Z", "2026-12-17T00:00:00Z");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "Error: calendars.json: could not read: No such file or directory\n");

  write_settings("{\n  \"calendars\": 4\n}\n");
  const auto wrong = read("UTC", "2026-12-16T00:00:00Z", "2026-12-17T00:00:00Z");
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.out, "");
  EXPECT_TRUE(wrong.err.starts_with("Error: calendars.json: line 2: ")) << wrong.err;
}

TEST_F(ReaderProgram, RefusesArgumentsItDoesNotKnow) {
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
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "usage: glimra-calendar-reader --calendars FILE --from INSTANT --to INSTANT "
              "[--refresh]\n");
  }
}

}  // namespace
}  // namespace glimra
