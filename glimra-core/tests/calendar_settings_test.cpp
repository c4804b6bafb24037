#include "glimra/calendar_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"

namespace glimra {
namespace {

using testing::TempFolder;
using testing::write_file;

TEST(CalendarSettings, ReadsEveryKeyOfAHandWrittenFile) {
  const auto settings = parse_calendar_settings(R"({
  "calendars": [
    { "path": "~/.calendars/*" },
    { "path": "~/Documents/team.ics", "name": "Team" },
    { "url": "webcal://calendar.example.com/private-1a2b/basic.ics", "name": "Work",
      "me": ["ana@example.com", "mailto:ana@work.example"] }
  ],
  "allDayEvents": true,
  "refreshMinutes": 30,
  "nextEventMinutes": 15,
  "hideTitles": true
}
)");
  ASSERT_TRUE(settings.has_value()) << settings.error();
  ASSERT_EQ(settings->calendars.size(), 3u);
  EXPECT_EQ(settings->calendars[0].path, "~/.calendars/*");
  EXPECT_FALSE(settings->calendars[0].name.has_value());
  EXPECT_EQ(settings->calendars[1].name, "Team");
  EXPECT_EQ(settings->calendars[2].url, "webcal://calendar.example.com/private-1a2b/basic.ics");
  EXPECT_FALSE(settings->calendars[2].path.has_value());
  EXPECT_EQ(settings->calendars[2].me,
            (std::vector<std::string>{"ana@example.com", "mailto:ana@work.example"}));
  EXPECT_TRUE(settings->all_day_events);
  EXPECT_EQ(settings->refresh_minutes, 30);
  EXPECT_EQ(settings->next_event_minutes, 15);
  EXPECT_TRUE(settings->hide_titles);
}

TEST(CalendarSettings, MissingKeysTakeTheirDefaults) {
  for (std::string_view text : {"{}", "\xEF\xBB\xBF{\"calendars\": []}\n"}) {
    const auto settings = parse_calendar_settings(text);
    ASSERT_TRUE(settings.has_value()) << settings.error();
    EXPECT_TRUE(settings->calendars.empty());
    EXPECT_FALSE(settings->all_day_events);
    EXPECT_EQ(settings->refresh_minutes, 15);
    EXPECT_EQ(settings->next_event_minutes, 60);
    EXPECT_FALSE(settings->hide_titles);
  }
}

struct FaultCase {
  std::string_view text;
  std::string_view message;
};

TEST(CalendarSettings, EveryFaultNamesItsLine) {
  const FaultCase cases[] = {
      {.text = "{\n  \"calendars\": [\n    {\"path\": \"a.ics\"},\n    {\"path\": }\n  ]\n}",
       .message = "line 4: syntax error while parsing value - unexpected '}'; expected '[', '{', "
                  "or a literal"},
      {.text = "", .message = "line 1: syntax error while parsing value - unexpected end of input; "
                              "expected '[', '{', or a literal"},
      {.text = "[]", .message = "line 1: expected an object such as {\"calendars\": []}"},
      {.text = "{\n\"calendar\": []}", .message = "line 2: unknown key \"calendar\""},
      {.text = "{\"calendars\": {}}", .message = "line 1: \"calendars\" must be a list"},
      {.text = "{\"calendars\": [\n\"~/a.ics\"]}",
       .message = "line 2: each calendar is an object with \"path\" or \"url\""},
      {.text = "{\"calendars\": [\n{\"name\": \"x\"}]}",
       .message = "line 2: a calendar needs \"path\" or \"url\""},
      {.text = "{\"calendars\": [{\"path\": \"a\",\n \"url\": \"https://h/x\"}]}",
       .message = "line 1: a calendar has \"path\" or \"url\", not both"},
      {.text = "{\"calendars\": [{\"path\": \"\"}]}",
       .message = "line 1: \"path\" must be a text that is not empty"},
      {.text = "{\"calendars\": [{\"path\": \"a\", \"name\": 3}]}",
       .message = "line 1: \"name\" must be a text that is not empty"},
      {.text = "{\"calendars\": [{\"url\":\n \"ftp://host/secret-token\"}]}",
       .message = "line 2: \"url\" must start with https://, http:// or webcal://"},
      {.text = "{\"calendars\": [{\"url\": \"https://\"}]}",
       .message = "line 1: \"url\" must start with https://, http:// or webcal://"},
      {.text = "{\"calendars\": [{\"path\": \"a\", \"me\": \"ana@example.com\"}]}",
       .message = "line 1: \"me\" must be a list of addresses"},
      {.text = "{\"calendars\": [{\"path\": \"a\", \"me\": [\"\"]}]}",
       .message = "line 1: \"me\" must be a text that is not empty"},
      {.text = "{\"calendars\": [{\"path\": \"a\", \"colour\": \"red\"}]}",
       .message = "line 1: unknown key \"colour\""},
      {.text = "{\"allDayEvents\": \"yes\"}",
       .message = "line 1: \"allDayEvents\" must be true or false"},
      {.text = "{\"allDayEvents\": \"true\"}",
       .message = "line 1: \"allDayEvents\" must be true or false"},
      {.text = "{\"calendars\": [],\n \"hideTitles\": 1}",
       .message = "line 2: \"hideTitles\" must be true or false"},
      {.text = "{\"nextEventMinutes\": 0}",
       .message = "line 1: \"nextEventMinutes\" must be a whole number from 1 to 1440"},
      {.text = "{\n\"nextEventMinutes\": 1441}",
       .message = "line 2: \"nextEventMinutes\" must be a whole number from 1 to 1440"},
      {.text = "{\"nextEventMinutes\": \"30\"}",
       .message = "line 1: \"nextEventMinutes\" must be a whole number from 1 to 1440"},
      {.text = "{\"refreshMinutes\": 0}",
       .message = "line 1: \"refreshMinutes\" must be a whole number from 1 to 1440"},
      {.text = "{\"refreshMinutes\": 7.5}",
       .message = "line 1: \"refreshMinutes\" must be a whole number from 1 to 1440"},
      {.text = "{\"refreshMinutes\": 99999999999999999999}",
       .message = "line 1: \"refreshMinutes\" must be a whole number from 1 to 1440"},
      {.text = "{\"refreshMinutes\": 5,\n\n \"refreshMinutes\": 6}",
       .message = "line 3: \"refreshMinutes\" appears twice"},
      {.text = "{\"a\\u001b[2J\": 1}", .message = "line 1: unknown key \"a\\u001b[2J\""},
  };
  for (const FaultCase& c : cases) {
    const auto settings = parse_calendar_settings(c.text);
    ASSERT_FALSE(settings.has_value()) << c.text;
    EXPECT_EQ(settings.error(), c.message) << c.text;
  }
}

TEST(CalendarSettings, WhatGlimraWritesReadsBackTheSame) {
  const CalendarSettings settings{
      .calendars = {CalendarEntry{.path = "~/.calendars/*"},
                    CalendarEntry{.url = "webcal://h.example/x", .name = "Work",
                                  .me = {"ana@example.com"}}},
      .all_day_events = true,
      .refresh_minutes = 60};
  const std::string text = encode_calendar_settings(settings);
  EXPECT_EQ(text, R"({
  "calendars": [
    {
      "path": "~/.calendars/*"
    },
    {
      "url": "webcal://h.example/x",
      "name": "Work",
      "me": [
        "ana@example.com"
      ]
    }
  ],
  "allDayEvents": true,
  "refreshMinutes": 60
}
)");
  const auto read = parse_calendar_settings(text);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(encode_calendar_settings(*read), text);
}

TEST(CalendarSettings, TheNextEventsLeadAndHiddenTitlesAreWrittenOnlyWhenSet) {
  const CalendarSettings settings{.calendars = {}, .next_event_minutes = 10, .hide_titles = true};
  const std::string text = encode_calendar_settings(settings);
  EXPECT_EQ(text, R"({
  "calendars": [],
  "allDayEvents": false,
  "refreshMinutes": 15,
  "nextEventMinutes": 10,
  "hideTitles": true
}
)");
  const auto read = parse_calendar_settings(text);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->next_event_minutes, 10);
  EXPECT_TRUE(read->hide_titles);
  EXPECT_EQ(encode_calendar_settings(*read), text);
}

TEST(CalendarSettings, AnAddressIsShownAsItsSchemeAndHostAlone) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"webcal://calendar.example.com/private-1a2b/basic.ics", "https://calendar.example.com/\u2026"},
      {"http://user:secret@host.example:8080/c?t=1", "http://host.example/\u2026"},
      {"https://h.example", "https://h.example/\u2026"},
  };
  for (const auto& [address, shown] : cases) EXPECT_EQ(redact_calendar_address(address), shown);
}

TEST(CalendarSettings, ANestingBombIsRefusedWithoutRunningTheStackOut) {
  std::string text = "{\"calendars\": [";
  text += std::string(100000, '[') + std::string(100000, ']') + "]}";
  const auto settings = parse_calendar_settings(text);
  ASSERT_FALSE(settings.has_value());
  EXPECT_EQ(settings.error(), "line 1: nested too deeply");
}

TEST(CalendarSettings, LivesBesideTheSettingsFile) {
  EXPECT_EQ(calendar_settings_path("/home/ana/.config/glimra/config.json"),
            std::filesystem::path{"/home/ana/.config/glimra/calendars.json"});
  EXPECT_EQ(calendar_settings_path("/tmp/other/mine.json"),
            std::filesystem::path{"/tmp/other/calendars.json"});
}

TEST(CalendarSettings, AnAddressIsReadAsHttpsAndNamedByItsHostAlone) {
  struct Case {
    std::string url;
    std::optional<std::string> name = std::nullopt;
    std::string address;
    std::string shown;
  };
  const Case cases[] = {
      {.url = "webcal://calendar.example.com/private-1a2b/basic.ics",
       .address = "https://calendar.example.com/private-1a2b/basic.ics",
       .shown = "calendar.example.com"},
      {.url = "WEBCAL://Cal.example.com:8443/x?token=secret",
       .address = "https://Cal.example.com:8443/x?token=secret",
       .shown = "Cal.example.com"},
      {.url = "https://user:password@dav.example.org/c.ics",
       .address = "https://user:password@dav.example.org/c.ics",
       .shown = "dav.example.org"},
      {.url = "http://127.0.0.1:8080/c.ics", .name = "Local",
       .address = "http://127.0.0.1:8080/c.ics", .shown = "Local"},
  };
  for (const Case& c : cases) {
    const auto sources = resolve_calendar_entry(
        CalendarEntry{.url = c.url, .name = c.name, .me = {"ana@example.com"}}, "/home/ana");
    ASSERT_EQ(sources.size(), 1u) << c.url;
    EXPECT_EQ(sources[0].kind, CalendarKind::Address);
    EXPECT_EQ(sources[0].address, c.address);
    EXPECT_EQ(sources[0].name, c.shown);
    EXPECT_TRUE(sources[0].location.empty());
    EXPECT_EQ(sources[0].me, std::vector<std::string>{"ana@example.com"});
  }
}

TEST(CalendarSettings, APathIsAFileAFolderOrAGlobOfEither) {
  TempFolder home;
  std::filesystem::create_directories(home / ".calendars/work");
  std::filesystem::create_directories(home / ".calendars/home");
  std::filesystem::create_directories(home / ".calendars/blank");
  write_file(home / ".calendars/work/displayname", "  Work calendar \nsecond line\n");
  write_file(home / ".calendars/blank/displayname", " \n");
  write_file(home / ".calendars/notes.txt", "not a calendar");
  write_file(home / ".calendars/team.ICS", "BEGIN:VCALENDAR\n");
  write_file(home / "export", "BEGIN:VCALENDAR\n");

  const auto resolve = [&](std::string path, std::optional<std::string> name = std::nullopt) {
    std::vector<std::string> shown;
    for (const CalendarSource& source :
         resolve_calendar_entry(CalendarEntry{.path = path, .name = name}, home.path())) {
      shown.push_back(std::string{calendar_kind_text(source.kind)} + " " + source.name + " " +
                      source.location.lexically_relative(home.path()).string());
    }
    return shown;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(resolve("~/.calendars/*"), (Names{"folder blank .calendars/blank",
                                              "folder home .calendars/home",
                                              "file team .calendars/team.ICS",
                                              "folder Work calendar .calendars/work"}));
  EXPECT_EQ(resolve("~/.calendars/w*", "Mine"), (Names{"folder Mine .calendars/work"}));
  EXPECT_EQ(resolve("~/.calendars/home/"), (Names{"folder home .calendars/home/"}));
  // A file named on its own is taken whatever its name; a glob picks .ics files only.
  EXPECT_EQ(resolve("~/export"), (Names{"file export export"}));
  EXPECT_EQ(resolve((home / "exp*").string()), Names{});
  EXPECT_EQ(resolve("~/missing.ics"), Names{});
  EXPECT_EQ(resolve("~/nothing/*"), Names{});
}

}  // namespace
}  // namespace glimra
