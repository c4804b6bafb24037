/*
 * Pins the command line's grammar: a list of words goes in, and either a command with an optional
 * config path or the exact text of an error comes out. The expectations are mostly tables whose
 * rows run through the same parse helper and are compared as whole results, so a right command
 * with a wrong path fails too. Small builders make the expected commands, templates and messages.
 * The results show the --config pair being taken out first and the words that remain being matched
 * against complete forms. The last test holds the version line and the usage text to their bytes.
 */
#include "commands/arguments.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace glimra {
namespace {

// Lets a test write the words as a braced list. The program's own name is not among them, so an
// empty list is what a bare `glimra` gives.
std::expected<ParsedArguments, std::string> parse(std::vector<std::string> arguments) {
  return parse_arguments(arguments);
}

// The listed words are the ones left after --config and its path are removed, in the order typed
// and joined by single spaces. The whole remainder is listed, not just the word that did not fit.
std::string unknown(std::string_view listed) {
  return "unknown arguments: " + std::string(listed) + "\nRun `glimra --help` for usage.";
}

// The result holds either a parse or a message, so one comparison covers both outcomes, and a
// refusal where a success was expected counts as a mismatch.
struct Case {
  std::vector<std::string> arguments;
  std::expected<ParsedArguments, std::string> result;
};

// A template that does not parse here is a mistake in the test's own table, so it throws and ends
// the test with the parser's message instead of becoming an expected value.
StatusTemplate line_template(std::string_view text) {
  auto parsed = parse_status_template(text);
  if (!parsed) throw std::runtime_error(parsed.error());
  return *std::move(parsed);
}

TEST(ParseArguments, MatchesEachFormExactly) {
  // Without a second argument the path is absent, which differs from an empty path: `--config ""`
  // keeps the empty text.
  const auto ok = [](Command command, std::optional<std::string> path = std::nullopt) {
    return std::expected<ParsedArguments, std::string>(ParsedArguments{command, path});
  };
  const auto bad = [](std::string message) { return std::unexpected(std::move(message)); };
  // The word after --format is its value whatever it looks like. In "status --watch --format
  // --watch" the first --watch is the option and the second the template, while "status --watch
  // --format" has no word left and gets its own message. --watch needs a form that can be
  // repeated, so it is refused alone or with --json; --i3bar already watches, so adding --watch
  // changes nothing. For "config set" two words of any content will do, even a key with a leading
  // space or an empty value, since keys are not checked at this stage.
  const Case cases[] = {
      {{}, ok(command::Interactive{})},
      {{"--config", "other.json"}, ok(command::Interactive{}, "other.json")},
      {{"--help"}, ok(command::Help{})},
      {{"-h"}, ok(command::Help{})},
      {{"--version"}, ok(command::Version{})},
      {{"-V"}, ok(command::Version{})},
      {{"status"}, ok(command::Status{StatusFormat::Text})},
      {{"status", "--json"}, ok(command::Status{StatusFormat::Json})},
      {{"status", "--waybar"}, ok(command::Status{StatusFormat::Waybar})},
      {{"status", "--waybar", "--watch"}, ok(command::WatchStatus{})},
      {{"status", "--watch", "--waybar"}, ok(command::WatchStatus{})},
      {{"status", "--watch", "--config", "w.json", "--waybar"},
       ok(command::WatchStatus{}, "w.json")},
      {{"status", "--format", "{day} left"},
       ok(command::Status{StatusFormat::Template, line_template("{day} left")})},
      {{"status", "--format", "{day}", "--watch"},
       ok(command::WatchStatus{WatchFormat::Template, line_template("{day}")})},
      {{"status", "--watch", "--format", "--watch"},
       ok(command::WatchStatus{WatchFormat::Template, line_template("--watch")})},
      {{"status", "--i3bar"}, ok(command::WatchStatus{WatchFormat::I3bar})},
      {{"status", "--watch", "--i3bar"}, ok(command::WatchStatus{WatchFormat::I3bar})},
      {{"doctor"}, ok(command::Doctor{})},
      {{"join"}, ok(command::Join{})},
      {{"join", "--config", "w.json"}, ok(command::Join{}, "w.json")},
      {{"join", "now"}, bad(unknown("join now"))},
      {{"config", "path"}, ok(command::ConfigPath{})},
      {{"config", "show"}, ok(command::ConfigShow{})},
      {{"config", "edit"}, ok(command::ConfigEdit{})},
      {{"config", "set", "a", "b"}, ok(command::ConfigSet{"a", "b"})},
      {{"config", "set", " tui.theme", ""}, ok(command::ConfigSet{" tui.theme", ""})},
      {{"-v"}, bad(unknown("-v"))},
      {{"version"}, bad(unknown("version"))},
      {{"--Version"}, bad(unknown("--Version"))},
      {{"help"}, bad(unknown("help"))},
      {{"--help", "--help"}, bad(unknown("--help --help"))},
      {{"--json"}, bad(unknown("--json"))},
      {{"status", "--json", "--waybar"}, bad(unknown("status --json --waybar"))},
      {{"status", "--waybar", "--json"}, bad(unknown("status --waybar --json"))},
      {{"status", "json"}, bad(unknown("status json"))},
      {{"status", "--watch"}, bad(unknown("status --watch"))},
      {{"status", "--json", "--watch"}, bad(unknown("status --json --watch"))},
      {{"status", "--watch", "--json"}, bad(unknown("status --watch --json"))},
      {{"status", "--waybar", "--watch", "--json"}, bad(unknown("status --waybar --watch --json"))},
      {{"status", "--waybar", "--watch", "--watch"},
       bad(unknown("status --waybar --watch --watch"))},
      {{"--watch", "--waybar"}, bad(unknown("--watch --waybar"))},
      {{"status", "--format"}, bad("--format requires a template")},
      {{"status", "--watch", "--format"}, bad("--format requires a template")},
      {{"status", "--format", "{dya}", "--watch"},
       bad("unknown placeholder in the template: {dya}\n"
           "The placeholders are listed under STATUS LINES in `man glimra`.")},
      {{"status", "--format", "{day}", "--format", "{week}"},
       bad(unknown("status --format {day} --format {week}"))},
      {{"status", "--format", "{day}", "--json"}, bad(unknown("status --format {day} --json"))},
      {{"status", "--format", "{day}", "--i3bar"}, bad(unknown("status --format {day} --i3bar"))},
      {{"status", "--i3bar", "--waybar"}, bad(unknown("status --i3bar --waybar"))},
      {{"status", "--i3bar", "--i3bar"}, bad(unknown("status --i3bar --i3bar"))},
      {{"--i3bar"}, bad(unknown("--i3bar"))},
      {{"Status"}, bad(unknown("Status"))},
      {{"--config=x.json"}, bad(unknown("--config=x.json"))},
      {{"config"}, bad(unknown("config"))},
      {{"config", "set"}, bad(unknown("config set"))},
      {{"config", "set", "tui.theme"}, bad(unknown("config set tui.theme"))},
      {{"config", "set", "a", "b", "c"}, bad(unknown("config set a b c"))},
      {{"config", "path", "x"}, bad(unknown("config path x"))},
      {{"foo"}, bad(unknown("foo"))},
      {{""}, bad(unknown(""))},
  };
  // The words of the row are printed on failure, as the line number is the same for the whole
  // table.
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.arguments), c.result) << testing::PrintToString(c.arguments);
  }
}

TEST(ParseArguments, MatchesTheCalendarsForms) {
  const auto ok = [](Command command) {
    return std::expected<ParsedArguments, std::string>(ParsedArguments{command, std::nullopt});
  };
  const auto bad = [](std::string message) { return std::unexpected(std::move(message)); };
  // The expected moment comes from the same function that reads moment texts, so these rows check
  // that the text reaches the command, not how a time is read. A text that is no moment would
  // throw here.
  const auto at = [](std::string_view text) { return parse_moment_text(text).value(); };
  const Case cases[] = {
      {{"calendars"}, ok(command::Calendars{})},
      {{"calendars", "--json"}, ok(command::Calendars{.json = true})},
      {{"calendars", "--at", "14:30"}, ok(command::Calendars{.at = at("14:30")})},
      {{"calendars", "--at", "14:30", "--json"},
       ok(command::Calendars{.json = true, .at = at("14:30")})},
      {{"calendars", "add", "~/team.ics"}, ok(command::CalendarsAdd{"~/team.ics"})},
      {{"calendars", "add", "webcal://h/x", "--name", "Work"},
       ok(command::CalendarsAdd{"webcal://h/x", "Work"})},
      {{"calendars", "remove", "Work"}, ok(command::CalendarsRemove{"Work"})},
      {{"calendars", "--at"}, bad("--at requires a time")},
      {{"calendars", "--at", "noon"},
       bad("invalid time for --at: noon (use 2026-03-29T14:30, 14:30 or an RFC 3339 time)")},
      {{"calendars", "--json", "--json"}, bad(unknown("calendars --json --json"))},
      {{"calendars", "add"}, bad(unknown("calendars add"))},
      {{"calendars", "add", "a", "--name"}, bad(unknown("calendars add a --name"))},
      {{"calendars", "remove", "a", "b"}, bad(unknown("calendars remove a b"))},
      {{"calendars", "list"}, bad(unknown("calendars list"))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.arguments), c.result) << testing::PrintToString(c.arguments);
  }
}

TEST(ParseArguments, TakesConfigAnywhereAndTheLastOneWins) {
  // The pair may stand before the command, after it or between its words, and the same result has
  // to come out.
  const ParsedArguments json_x{command::Status{StatusFormat::Json}, "x.json"};
  EXPECT_EQ(parse({"status", "--config", "x.json", "--json"}), json_x);
  EXPECT_EQ(parse({"--config", "x.json", "status", "--json"}), json_x);
  EXPECT_EQ(parse({"status", "--json", "--config", "x.json"}), json_x);
  EXPECT_EQ(parse({"--config", "a.json", "--config", "b.json", "status"}),
            (ParsedArguments{command::Status{}, "b.json"}));
  // Here the pair splits a key from its value. Once it is taken out, "config set day.start 07:30"
  // is left and matches as usual.
  EXPECT_EQ(parse({"config", "set", "day.start", "--config", "x.json", "07:30"}),
            (ParsedArguments{command::ConfigSet{"day.start", "07:30"}, "x.json"}));
  // The path is taken as it is, even when it looks like an option or is empty.
  EXPECT_EQ(parse({"--config", "--config", "x"}), std::unexpected(unknown("x")));
  // "--help" is used up as the path, so no words remain and the interactive view is chosen instead
  // of the help.
  EXPECT_EQ(parse({"--config", "--help"}), (ParsedArguments{command::Interactive{}, "--help"}));
  EXPECT_EQ(parse({"--config", ""}), (ParsedArguments{command::Interactive{}, ""}));
  // The scan goes on where the removed pair stood, so back-to-back pairs are both seen.
  EXPECT_EQ(parse({"--config", "a", "--config", "b"}),
            (ParsedArguments{command::Interactive{}, "b"}));
}

TEST(ParseArguments, RefusesConfigWithoutPathAndNeverListsThePair) {
  // A --config at the end has no path to take. The third line shows that a complete pair earlier
  // does not make up for it, although the last path would otherwise win.
  EXPECT_EQ(parse({"--config"}), std::unexpected("--config requires a path"));
  EXPECT_EQ(parse({"status", "--config"}), std::unexpected("--config requires a path"));
  EXPECT_EQ(parse({"--config", "a.json", "--config"}), std::unexpected("--config requires a path"));
  // The message names "foo bar" alone: the words are listed after the pair has been removed.
  EXPECT_EQ(parse({"--config", "x.json", "foo", "bar"}), std::unexpected(unknown("foo bar")));
}

TEST(ParseArguments, TakesAtWithEveryFormThatReportsOnce) {
  // Builds the status expected of a row. An empty text means no template was given and leaves the
  // default one; a time that does not parse throws, so a slip in the table cannot turn into an
  // expectation of no time.
  const auto at = [](StatusFormat format, std::string_view time,
                     std::string_view text = {}) -> std::expected<ParsedArguments, std::string> {
    command::Status status{format, text.empty() ? StatusTemplate{} : line_template(text)};
    status.at = parse_moment_text(time);
    if (!status.at) throw std::runtime_error("not a moment: " + std::string(time));
    return ParsedArguments{status, std::nullopt};
  };
  const auto bad = [](std::string message) { return std::unexpected(std::move(message)); };
  // The hint begins with a space, so the message for an empty time has two spaces in a row: one
  // after the colon and one before the bracket.
  const std::string invalid_hint = " (use 2026-03-29T14:30, 14:30 or an RFC 3339 time)";
  // --at goes with the forms that print once. Beside --watch or --i3bar it gets a message naming
  // that option, wherever it stands after "status"; given twice, or in front of "status", it falls
  // back to the list of unknown arguments. The local time 2026-03-29T02:30 is skipped by the clock
  // change in Berlin, yet it is taken, because the parser sees the text and no zone.
  const Case cases[] = {
      {{"status", "--at", "14:30"}, at(StatusFormat::Text, "14:30")},
      {{"status", "--at", "2026-03-29T02:30", "--json"}, at(StatusFormat::Json, "2026-03-29T02:30")},
      {{"status", "--waybar", "--at", "2026-03-29"}, at(StatusFormat::Waybar, "2026-03-29")},
      {{"status", "--format", "{day}", "--at", "9:05"}, at(StatusFormat::Template, "9:05", "{day}")},
      {{"status", "--at", "2026-03-29T02:30:00+01:00", "--format", "{day}"},
       at(StatusFormat::Template, "2026-03-29T02:30:00+01:00", "{day}")},
      // The template is a value: "--at" after --format is the template, not the option.
      {{"status", "--format", "--at", "--at", "14:30"},
       at(StatusFormat::Template, "14:30", "--at")},
      {{"status", "--at"}, bad("--at requires a time")},
      {{"status", "--json", "--at"}, bad("--at requires a time")},
      {{"status", "--at", "tomorrow"}, bad("invalid time for --at: tomorrow" + invalid_hint)},
      {{"status", "--at", ""}, bad("invalid time for --at: " + invalid_hint)},
      {{"status", "--at", "14:30", "--at", "15:00"},
       bad(unknown("status --at 14:30 --at 15:00"))},
      {{"status", "--at", "14:30", "--json", "--waybar"},
       bad(unknown("status --at 14:30 --json --waybar"))},
      {{"status", "--waybar", "--watch", "--at", "14:30"},
       bad("--at cannot be used with --watch")},
      {{"status", "--at", "14:30", "--format", "{day}", "--watch"},
       bad("--at cannot be used with --watch")},
      {{"status", "--i3bar", "--at", "14:30"}, bad("--at cannot be used with --i3bar")},
      {{"--at", "14:30", "status"}, bad(unknown("--at 14:30 status"))},
      {{"--at", "14:30"}, bad(unknown("--at 14:30"))},
      {{"doctor", "--at", "14:30"}, bad(unknown("doctor --at 14:30"))},
      {{"config", "show", "--at", "14:30"}, bad(unknown("config show --at 14:30"))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.arguments), c.result) << testing::PrintToString(c.arguments);
  }
  // The helper returns a whole parse without a path, so the status is taken out of it and joined
  // with the path that --config gives.
  EXPECT_EQ(parse({"status", "--at", "14:30", "--config", "x.json"}),
            (ParsedArguments{std::get<command::Status>(at(StatusFormat::Text, "14:30")->command),
                             "x.json"}));
}

TEST(UsageAndVersion, AreTheExactBytes) {
  // The line end belongs to the constant, and a new version number has to be entered here as well.
  EXPECT_EQ(kVersionLine, "glimra 0.4.0\n");
  // The dash and the arrows are spelled as UTF-8 bytes, so the comparison does not hang on how the
  // source is encoded. A hex escape runs on through any hex digits after it; here a space or a
  // slash follows each one or another escape begins. Text starting with a digit or a letter from a
  // to f would need a new literal.
  const std::string_view expected =
      "Glimra \xE2\x80\x94 see your time at a glance\n\nUsage:\n  glimra [--config PATH]\n"
      "  glimra status [--json|--waybar]\n  glimra status --waybar --watch\n"
      "  glimra status --format TEMPLATE [--watch]\n  glimra status --i3bar\n"
      "  glimra status [--json|--waybar|--format TEMPLATE] --at TIME\n"
      "  glimra config <path|show|edit>\n"
      "  glimra config set <KEY> <VALUE>\n"
      "  glimra calendars [--json] [--at TIME]\n"
      "  glimra calendars add <PATH|URL> [--name NAME]\n"
      "  glimra calendars remove <PATH|URL|NAME>\n"
      "  glimra join\n"
      "  glimra doctor\n\nThe interactive view updates "
      "automatically. Use \xE2\x86\x91/\xE2\x86\x93 to select, Page Up/Page Down to scroll, Enter "
      "to fold, s to select the status source, h for history, o to open a YAT event, and e for "
      "settings.\n";
  EXPECT_EQ(kUsageText, expected);
}

}  // namespace
}  // namespace glimra
