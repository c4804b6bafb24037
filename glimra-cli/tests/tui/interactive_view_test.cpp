/*
 * Drives the interactive view at three levels: keys against a state held in memory, the same keys
 * with a real config file behind them, and the whole loop on a pseudo-terminal. In the key tests,
 * update_rows turns the snapshot and events into row keys and a selection, and a key then yields a
 * ScreenRequest or changes the state. Tests that change the events therefore refresh before they
 * look at rows or send keys. The fetcher tests hand in their own time points, so minutes of
 * schedule pass without waiting.
 */
#include "tui/interactive_view.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>  // openpty on macOS and the BSDs
#endif

#include "glimra/config_store.h"
#include "glimra/time_text.h"
#include "temp_folder.h"
#include "term/terminal_screen.h"
#include "zoned_test_support.h"

namespace glimra::tui {
namespace {

const TimeZone* const kZone = glimra::testing::zone("Europe/Berlin");
// Falls inside the default event below, which runs from 14:00 to 15:00, so an event made without
// an explicit end is under way at this instant.
const Instant kNow = *parse_rfc3339("2025-01-06T14:30:00+01:00");

// A row that starts at `start`; with an empty `start`, one without bounds (no birth date).
ProgressRow row(Period period, std::string_view start = "2025-01-06T08:00:00+01:00") {
  ProgressRow result;
  result.period = period;
  if (!start.empty()) {
    const ZonedMillis at{kZone, *parse_rfc3339_millis(start)};
    // An interval of no length is enough: what sets the rows apart in these tests is whether they
    // have bounds at all.
    result.bounds = LocalInterval{at, at};
  }
  return result;
}

// The id shows up in the row key, as in "yat-event:-5". Tests that want a calendar's event instead
// set `calendar` and `key` on the result, and its row key is then built from `key`.
CalendarEvent event(std::int64_t id, std::optional<std::string> url,
                    std::string_view end = "2025-01-06T15:00:00+01:00") {
  return {"Review", std::nullopt, std::move(url),
          ZonedMillis{kZone, *parse_rfc3339_millis("2025-01-06T14:00:00+01:00")},
          ZonedMillis{kZone, *parse_rfc3339_millis(end)}, id};
}

KeyEvent key(KeyCode code) { return special_key(code); }

// The keys alone: no store, no opener; what a key asks for is checked as the request.
class InteractiveKeys : public ::testing::Test {
 protected:
  InteractiveState state;
  // Addresses passed to open_page, in call order. The stub set up below succeeds, so a test that
  // needs a failure puts its own function in its place.
  std::vector<std::string> opened;

  // Day, week and life take indexes 0, 1 and 2, which puts an event row at index 3. Rows are not
  // refreshed here, because the first refresh picks the selection from the settings and a test may
  // want to change those beforehand.
  void SetUp() override {
    state.snapshot.rows = {row(Period::Day), row(Period::Week), row(Period::Life, "")};
    state.open_page = [this](const std::string& address) -> std::expected<void, std::string> {
      opened.push_back(address);
      return {};
    };
  }

  // Goes through handle_key, which also acts on the request, and fails if the key quits. Tests of
  // quitting keys call handle_key themselves.
  void press(KeyEvent key) { EXPECT_EQ(handle_key(state, key), KeyResult::Continue); }
  void press(char32_t character) { press(char_key(character)); }
  // Stops one step earlier than press: the request comes back to the test and nothing is saved,
  // opened or brought to the front.
  ScreenRequest ask(KeyEvent key) { return handle_main_key(state, key); }
  ScreenRequest ask(char32_t character) { return ask(char_key(character)); }
  void refresh() { update_rows(state, kNow); }
  template <typename Screen>
  bool in_front() const {
    return std::holds_alternative<Screen>(state.front);
  }
};

// The request carries the complete settings, so comparing against it also shows that no other
// setting was changed along the way.
ScreenRequest save(Settings settings) { return request::SaveSettings{std::move(settings)}; }

TEST_F(InteractiveKeys, SelectionStartsAtTheProgressSourceAndStaysInRange) {
  // The source names a row key, and the first refresh selects that row: "week" is index 1.
  state.settings.macOS.statusItemSource = "week";
  refresh();
  EXPECT_EQ(state.row_keys, (std::vector<std::string>{"day", "week", "life"}));
  EXPECT_EQ(state.selection, 1u);

  // From 1, Down reaches 2, the last row, and both j and ] are held there. Three k presses then go
  // 1, 0 and 0 again.
  press(key(KeyCode::Down));
  press('j');
  EXPECT_EQ(state.selection, 2u);
  press(']');
  EXPECT_EQ(state.selection, 2u);
  for (int i = 0; i < 3; ++i) press('k');
  EXPECT_EQ(state.selection, 0u);

  // A fresh state whose source, "month", is not among the three rows. The selection then falls
  // back to the first row.
  InteractiveState hidden;
  hidden.settings.macOS.statusItemSource = "month";
  hidden.snapshot = state.snapshot;
  update_rows(hidden, kNow);
  EXPECT_EQ(hidden.selection, 0u);
}

TEST_F(InteractiveKeys, SelectionFollowsTheEventRowAway) {
  state.events = {event(-5, "https://cal/5")};
  refresh();
  ASSERT_EQ(state.row_keys.back(), "yat-event:-5");
  // Index 3 is the event row. Once the event is gone only indexes 0 to 2 exist, so the refresh has
  // to pull the selection back to 2 or it would point past the end.
  state.selection = 3;
  state.events.clear();
  refresh();
  EXPECT_EQ(state.selection, 2u);
}

TEST_F(InteractiveKeys, FoldingKeepsTheListSortedAndUnfoldingRestoresIt) {
  // Deliberately out of order, and with "year" and "counter", which have no row in this snapshot.
  // Folding must keep such entries.
  state.settings.awareness.collapsedSources = {"year", "day", "counter"};
  refresh();
  state.selection = 1;  // week
  Settings folded = state.settings;
  // Adding "week" sorts the whole list, not just the new entry, so the old order of year, day,
  // counter does not survive.
  folded.awareness.collapsedSources = {"counter", "day", "week", "year"};
  const ScreenRequest fold = ask(key(KeyCode::Enter));
  EXPECT_TRUE(fold == save(folded));

  state.settings = folded;  // what the loop does with a save that succeeds
  Settings unfolded = folded;
  unfolded.awareness.collapsedSources = {"counter", "day", "year"};
  // Space toggles just as Enter does. Only "week" leaves the list, and the rest stays sorted.
  EXPECT_TRUE(ask(' ') == save(unfolded));
  EXPECT_EQ(state.settings, folded);  // asking changes nothing
}

TEST_F(InteractiveKeys, ProgressSourceRefusesEventsAndAnUnconfiguredLife) {
  state.events = {event(9, std::nullopt)};
  refresh();
  for (std::size_t refused : {2u, 3u}) {  // life without a birth date, the event
    state.selection = refused;
    EXPECT_TRUE(ask('s') == ScreenRequest(request::Stay{})) << refused;
  }
  // The week row has bounds, so the same key is accepted here, and the expected save differs from
  // the current settings in statusItemSource alone.
  state.selection = 1;
  Settings week = state.settings;
  week.macOS.statusItemSource = "week";
  EXPECT_TRUE(ask('s') == save(week));
}

TEST_F(InteractiveKeys, ACalendarsEventHasItsOwnRowKeyOpensItsUrlAndIsNoStatusSource) {
  // Both events in this test have id 0, so `key` is what tells them apart, and it is copied into
  // the row key unchanged, slash and colons included.
  CalendarEvent standup = event(0, std::nullopt);
  standup.calendar = "Team";
  standup.url = "https://example.com/e/1";
  standup.key = "u1/2025-01-06T13:00:00Z";
  CalendarEvent focus = event(0, std::nullopt, "2025-01-06T14:30:00+01:00");
  focus.free = true;
  focus.key = "f1";
  state.events = {focus, standup};
  refresh();
  // The busy event is shown though the free one ends first.
  ASSERT_EQ(state.row_keys.back(), "calendar-event:u1/2025-01-06T13:00:00Z");
  state.selection = 3;
  // There is no meeting address on this event, so its own url is the one opened.
  EXPECT_TRUE(ask('o') == ScreenRequest(request::OpenPage{"https://example.com/e/1"}));
  EXPECT_TRUE(ask('s') == ScreenRequest(request::Stay{}));
}

// Both events carry a page and a meeting address. The one with `calendar` and `key` set opens the
// meeting, while the one known by its id opens its url.
TEST_F(InteractiveKeys, OpenJoinsACalendarsMeetingButAToolsEventKeepsItsPage) {
  CalendarEvent standup = event(0, std::nullopt);
  standup.calendar = "Team";
  standup.url = "https://example.com/e/1";
  standup.meeting_url = "https://meet.example.com/abc-defg-hij";
  standup.key = "u1";
  CalendarEvent yat = event(7, "https://cal/7");
  yat.meeting_url = "https://zoom.example.com/j/7";
  // std::pair deduces const char* for both literals although their lengths differ, which gives the
  // list a single element type to loop over.
  for (const auto& [shown, address] : {std::pair{standup, "https://meet.example.com/abc-defg-hij"},
                                       std::pair{yat, "https://cal/7"}}) {
    state.events = {shown};
    refresh();
    state.selection = 3;
    EXPECT_TRUE(ask('o') == ScreenRequest(request::OpenPage{address})) << address;
  }
}

TEST_F(InteractiveKeys, TheNextEventIsKeptOnlyWithACalendarsFile) {
  CalendarEvent later = event(8, std::nullopt, "2025-01-06T16:30:00+01:00");
  // Starts at 16:00, after kNow, while the other event is still running until 15:00. That makes
  // this one the candidate for next().
  later.start = ZonedMillis{kZone, *parse_rfc3339_millis("2025-01-06T16:00:00+01:00")};
  state.events = {event(7, std::nullopt), later};
  refresh();
  // Without the calendars file there is no next event, even though a later one is in the list.
  EXPECT_EQ(state.next(), nullptr);
  state.calendars_file = true;
  refresh();
  ASSERT_NE(state.next(), nullptr);
  EXPECT_EQ(state.next()->id, 8);
  EXPECT_EQ(state.row_keys.back(), "yat-event:7");  // the next event is no row of its own
}

TEST_F(InteractiveKeys, OpenWorksOnlyOnAnEventRowWithAnAddress) {
  state.events = {event(4, "https://cal/4")};
  refresh();
  EXPECT_TRUE(ask('o') == ScreenRequest(request::Stay{}));  // on the day row
  state.selection = 3;
  EXPECT_TRUE(ask('o') == ScreenRequest(request::OpenPage{"https://cal/4"}));
  // The ask above only returned the request. press carries it out, so `opened` holds one address
  // and not two.
  press('o');
  EXPECT_EQ(opened, std::vector<std::string>{"https://cal/4"});

  // The error text from open_page becomes the notice word for word.
  state.open_page = [](const std::string&) -> std::expected<void, std::string> {
    return std::unexpected(std::string{"Could not open event: No such file or directory"});
  };
  press('o');
  EXPECT_EQ(state.notice, "Could not open event: No such file or directory");

  // Same id, hence the same row key and selection, but no address: o now has nothing to open and
  // the view stays as it is.
  state.events = {event(4, std::nullopt)};
  refresh();
  EXPECT_TRUE(ask('o') == ScreenRequest(request::Stay{}));
}

TEST_F(InteractiveKeys, ScrollingAndScreens) {
  refresh();
  // Pages move five lines: 5, 10, then back to 5.
  press(key(KeyCode::PageDown));
  press(key(KeyCode::PageDown));
  press(key(KeyCode::PageUp));
  EXPECT_EQ(state.main_scroll, 5);
  // Five more would make 65538. The offset stops at 65535, the largest 16-bit value, instead of
  // wrapping round to a small number.
  state.main_scroll = 65533;
  press(key(KeyCode::PageDown));
  EXPECT_EQ(state.main_scroll, 65535);
  press(key(KeyCode::Home));
  EXPECT_EQ(state.main_scroll, 0);

  press('h');
  ASSERT_TRUE(in_front<HistoryScreen>());
  // PageDown moves the history by 5, while Up and j neither scroll it nor reach the main view's
  // selection behind it.
  press(key(KeyCode::PageDown));
  press(key(KeyCode::Up));  // arrows do nothing here
  press('j');
  EXPECT_EQ(std::get<HistoryScreen>(state.front).scroll, 5);
  EXPECT_EQ(state.selection, 0u);
  press(key(KeyCode::Esc));
  EXPECT_TRUE(in_front<MainScreen>());
  // Opening the history again builds a new screen, so the earlier offset of 5 is gone.
  press('h');
  EXPECT_EQ(std::get<HistoryScreen>(state.front).scroll, 0);
  // Quit is only reported to the caller and the history stays in front, which is why h is needed
  // to go back. Esc then quits, whereas in the history it means back.
  EXPECT_EQ(handle_key(state, char_key('q')), KeyResult::Quit);
  press('h');  // back on the main view
  EXPECT_EQ(handle_key(state, key(KeyCode::Esc)), KeyResult::Quit);
}

TEST_F(InteractiveKeys, SettingsScreenOpensFreshAndTakesTheKeys) {
  refresh();
  state.selection = 1;
  // ask leaves the main view in front. It takes the press that follows to show the settings
  // screen.
  EXPECT_TRUE(ask('e') == ScreenRequest(request::ShowSettings{}));
  press('e');
  ASSERT_TRUE(in_front<SettingsScreen>());
  press(key(KeyCode::Down));
  EXPECT_EQ(std::get<SettingsScreen>(state.front).selected, 1u);
  press(key(KeyCode::Esc));
  EXPECT_TRUE(in_front<MainScreen>());
  EXPECT_EQ(state.selection, 1u);  // the main view's selection survives the visit
  // The row selected during the last visit was 1. A new screen starts at 0 again, unlike the main
  // view's selection, which is kept.
  press('e');
  EXPECT_EQ(std::get<SettingsScreen>(state.front).selected, 0u);
  EXPECT_EQ(handle_key(state, char_key('q')), KeyResult::Quit);
}

// A letter with Ctrl or Alt held is not the letter: none of these may fold, save, open a screen
// or quit.
TEST_F(InteractiveKeys, CtrlAndAltLettersDoNothingInTheViews) {
  constexpr KeyModifiers kCtrl{.ctrl = true};
  constexpr KeyModifiers kAlt{.alt = true};
  // The pasted text contains j and q, but it arrives as one paste event and must not be taken
  // apart into key presses.
  const KeyEvent keys[] = {
      char_key('s', kCtrl), char_key('j', kCtrl), char_key('e', kCtrl), char_key(' ', kCtrl),
      char_key('q', kAlt),  char_key('j', kAlt),  char_key('h', kAlt),  char_key('s', kAlt),
      char_key('o', kAlt),  char_key('k', kCtrl), char_key('h', kCtrl), char_key(']', kAlt),
      paste_event("see notes: jjq"),
  };
  state.events = {event(4, "https://cal/4")};
  refresh();
  // The middle row, so that a wrong step in either direction would show. At index 0 a stray move
  // up would go unnoticed.
  state.selection = 1;
  HistoryScreen history;
  for (const KeyEvent& key : keys) {
    EXPECT_TRUE(ask(key) == ScreenRequest(request::Stay{})) << describe(key);
    EXPECT_EQ(state.selection, 1u) << describe(key);
    EXPECT_TRUE(handle_history_key(history, key) == ScreenRequest(request::Stay{}))
        << describe(key);
    EXPECT_EQ(history.scroll, 0) << describe(key);
  }
}

TEST_F(InteractiveKeys, CtrlCQuitsFromEveryScreen) {
  const KeyEvent ctrl_c = char_key('c', {.ctrl = true});
  refresh();
  EXPECT_EQ(handle_key(state, ctrl_c), KeyResult::Quit);
  state.front = HistoryScreen{};
  EXPECT_EQ(handle_key(state, ctrl_c), KeyResult::Quit);
  SettingsScreen settings;
  state.front = settings;
  EXPECT_EQ(handle_key(state, ctrl_c), KeyResult::Quit);
  // An open editor takes typed characters, so this checks that Ctrl+C is still seen as quit and
  // not as input.
  settings.editor = open_editor(SettingsRow::DayStart, state.settings);
  state.front = settings;
  EXPECT_EQ(handle_key(state, ctrl_c), KeyResult::Quit);
  // The editor is closed first so that the picker is tested on its own.
  settings.editor.reset();
  settings.picker = open_picker(SettingsRow::Theme, state.settings);
  state.front = settings;
  EXPECT_EQ(handle_key(state, char_key('C', {.ctrl = true})), KeyResult::Quit);
  // Leaving with an editor or a picker open must not store a half-made change.
  EXPECT_EQ(state.settings, Settings{});
}

// The loop carries out what the screens ask through the store, on a real file.
class InteractiveLoop : public InteractiveKeys {
 protected:
  testing::TempFolder folder;

  // The file starts out equal to the settings in memory. Saves depend on that: once the two
  // differ, the store refuses to write.
  void SetUp() override {
    InteractiveKeys::SetUp();
    state.path = folder / "config.json";
    write(state.settings);
    refresh();
  }

  // Writes past the state, so a test can use it to play another program that edits the file.
  void write(const Settings& settings) { ASSERT_TRUE(ConfigStore::save(state.path, settings)); }
  Settings on_disk() const { return *ConfigStore::load(state.path); }
  // std::get throws if another screen is in front, so press e before using this or message().
  SettingsScreen& settings_screen() { return std::get<SettingsScreen>(state.front); }
  std::optional<SettingsMessage> message() { return settings_screen().message; }
};

TEST_F(InteractiveLoop, MainViewChangesAreSavedOrRefusedWithANotice) {
  press(key(KeyCode::Enter));
  EXPECT_EQ(state.settings.awareness.collapsedSources, std::vector<std::string>{"day"});
  EXPECT_EQ(on_disk(), state.settings);
  EXPECT_FALSE(state.notice);

  // Memory now has "day" folded, while the file gets a different theme and no fold. The save that
  // s asks for must therefore be refused, leaving both sides as they were.
  const Settings before = state.settings;
  Settings other;
  other.tui.theme = Theme::Gruvbox;
  write(other);
  state.selection = 1;
  press('s');
  EXPECT_EQ(state.notice, "configuration changed externally; reload before saving");
  EXPECT_EQ(state.settings, before);
  EXPECT_EQ(on_disk(), other);
}

TEST_F(InteractiveLoop, SettingsScreenSavesAndClearsThroughTheStore) {
  press('e');
  // Right on the first row switches Day off, which leaves Week as the first visible period.
  press(key(KeyCode::Right));  // "Day" is no longer visible
  EXPECT_EQ(on_disk().visible.front(), Period::Week);
  EXPECT_EQ(state.settings, on_disk());
  EXPECT_EQ(message(), (SettingsMessage{"Saved", false}));

  Settings checked = state.settings;
  checked.awareness.checks = {{1700000000.0, "day", std::nullopt, std::nullopt}};
  // File and memory get the same checks. Writing only one of them would make the clear below a
  // refused one.
  write(checked);
  state.settings = checked;  // as a reload brings it in
  settings_screen().selected = row_index(SettingsRow::CheckHistory);
  settings_screen().message_columns = 80;  // the question needs a frame that shows it
  // The first Enter asks for confirmation and the second clears.
  press(key(KeyCode::Enter));
  press(key(KeyCode::Enter));
  EXPECT_EQ(message(), (SettingsMessage{"Check history cleared", false}));
  EXPECT_TRUE(on_disk().awareness.checks.empty());
  EXPECT_EQ(state.settings, on_disk());
}

TEST_F(InteractiveLoop, SettingsScreenShowsARefusedSaveOrClear) {
  // Only memory gets these checks and only the file gets the theme below, so both the save and the
  // clear meet a file they do not expect.
  Settings checked = state.settings;
  checked.awareness.checks = {{1700000000.0, "day", std::nullopt, std::nullopt}};
  state.settings = checked;
  Settings other;
  other.tui.theme = Theme::Gruvbox;
  write(other);

  press('e');
  press(key(KeyCode::Right));
  const SettingsMessage refused{"configuration changed externally; reload before saving", true};
  EXPECT_EQ(message(), refused);
  EXPECT_EQ(state.settings, checked);

  settings_screen().selected = row_index(SettingsRow::CheckHistory);
  settings_screen().message_columns = 80;  // the question needs a frame that shows it
  press(key(KeyCode::Enter));
  press(key(KeyCode::Enter));
  EXPECT_EQ(message(), refused);
  // A refused clear leaves the question armed, and the checks stay both in memory and in the
  // comparison that follows.
  EXPECT_TRUE(settings_screen().clear_armed);
  EXPECT_EQ(state.settings, checked);
  EXPECT_EQ(on_disk(), other);
}

// A reload takes back only what a reload said; other notices wait for the next key.
TEST_F(InteractiveLoop, NoticesLastUntilTheyCanBeRead) {
  using Reload = std::expected<std::optional<Settings>, std::string>;
  Settings other;
  other.tui.theme = Theme::Gruvbox;
  write(other);
  press('s');
  ASSERT_EQ(state.notice, "configuration changed externally; reload before saving");
  apply_reload(state, Reload(other));  // the file that refused the save comes in
  apply_reload(state, Reload(std::nullopt));
  EXPECT_EQ(state.settings, other);
  EXPECT_EQ(state.notice, "configuration changed externally; reload before saving");
  // The key press takes the save notice away, which the two reloads before it did not.
  press(key(KeyCode::Down));
  EXPECT_FALSE(state.notice);

  apply_reload(state, Reload(std::unexpected(std::string{"invalid configuration in x: y"})));
  EXPECT_EQ(state.notice, "invalid configuration in x: y");
  press(key(KeyCode::Up));  // the file is still broken: a key does not hide that
  EXPECT_EQ(state.notice, "invalid configuration in x: y");
  // A reload without an error is what ends the reload's own notice. The last good settings stay in
  // force throughout.
  apply_reload(state, Reload(std::nullopt));
  EXPECT_FALSE(state.notice);
  EXPECT_EQ(state.settings, other);
}

TEST(KeyWait, NeverSleepsPastTheNextReload) {
  using std::chrono::milliseconds;
  struct Case {
    Motion motion;
    milliseconds since_reload;
    milliseconds wait;
  };
  // The wait is the smaller of two times: the motion's own pace (500 ms off, 250 ms reduced, 50 ms
  // full) and what is left of the 500 ms between reloads. Reduced after 400 ms has 100 ms left, so
  // it waits 100 and not 250. At 700 ms the reload is overdue and the wait is 0, not a negative
  // number.
  const Case cases[] = {
      {.motion = Motion::Off, .since_reload = milliseconds{0}, .wait = milliseconds{500}},
      {.motion = Motion::Off, .since_reload = milliseconds{100}, .wait = milliseconds{400}},
      {.motion = Motion::Off, .since_reload = milliseconds{700}, .wait = milliseconds{0}},
      {.motion = Motion::Reduced, .since_reload = milliseconds{100}, .wait = milliseconds{250}},
      {.motion = Motion::Reduced, .since_reload = milliseconds{400}, .wait = milliseconds{100}},
      {.motion = Motion::Full, .since_reload = milliseconds{0}, .wait = milliseconds{50}},
      {.motion = Motion::Full, .since_reload = milliseconds{480}, .wait = milliseconds{20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(key_wait(c.motion, c.since_reload), c.wait)
        << to_text(c.motion) << " " << c.since_reload.count() << " ms";
  }
}

TEST(EventFetcher, OneFetchAtATimeAndThenEveryFiveMinutes) {
  // Counted up where the fetch runs and read by the test, hence atomic.
  std::atomic<int> started = 0;
  std::promise<void> release;
  // Shared, because more than one fetch waits on it. After the release, later fetches pass
  // straight through.
  std::shared_future<void> released = release.get_future().share();
  EventFetcher fetcher([&](std::promise<std::vector<CalendarEvent>> channel) {
    ++started;
    released.wait();
    channel.set_value({event(1, std::nullopt)});
  });
  const SteadyClock::time_point start{};
  fetcher.start_if_due(start);
  // 301 s is past the interval, but the first fetch is still blocked on `released`. The count of 2
  // further down shows that this call started nothing.
  fetcher.start_if_due(start + std::chrono::seconds(301));  // still under way
  EXPECT_FALSE(fetcher.take_result());
  release.set_value();
  std::optional<std::vector<CalendarEvent>> events;
  while (!events) events = fetcher.take_result();
  EXPECT_EQ(events->size(), 1u);
  EXPECT_FALSE(fetcher.under_way());

  // The interval counts from the start of the last fetch, which was at 0: 299 s is too early and
  // 300 s is due.
  fetcher.start_if_due(start + std::chrono::seconds(299));
  EXPECT_FALSE(fetcher.under_way());
  fetcher.start_if_due(start + std::chrono::seconds(300));
  EXPECT_TRUE(fetcher.under_way());
  // Taking the result is what ends the fetch, so under_way() is false from here on and another one
  // may start.
  while (!fetcher.take_result()) {
  }
  EXPECT_EQ(started, 2);

  // A caller awake anyway may start one up to `early` before it is due.
  fetcher.start_if_due(start + std::chrono::seconds(539), std::chrono::seconds(60));
  EXPECT_FALSE(fetcher.under_way());
  fetcher.start_if_due(start + std::chrono::seconds(540), std::chrono::seconds(60));
  EXPECT_TRUE(fetcher.under_way());
  while (!fetcher.take_result()) {
  }
  EXPECT_EQ(started, 3);
}

// calendars.json asking its addresses to be refreshed every minute: a fetch every 60 s, and a
// caller's `early` (a watch passes 60 s) brings one forward by at most half of that.
TEST(EventFetcher, EveryMinuteWhenTheAddressesAskForIt) {
  std::atomic<int> started = 0;
  EventFetcher fetcher([&](std::promise<std::vector<CalendarEvent>> channel) {
    ++started;
    channel.set_value({});
  });
  fetcher.set_interval(std::chrono::minutes{1});
  const SteadyClock::time_point start{};
  // Waits for a started fetch to finish, as one still under way would block the next call. If
  // nothing was started, the loop ends at once.
  const auto fetch_at = [&](std::chrono::seconds at) {
    fetcher.start_if_due(start + at, std::chrono::seconds(60));
    while (fetcher.under_way() && !fetcher.take_result()) {
    }
  };
  // The next fetch is due at 60 s, and the 60 s of `early` is cut to 30 s. So 29 s starts nothing
  // and 30 s does.
  fetch_at(std::chrono::seconds(0));
  fetch_at(std::chrono::seconds(29));
  EXPECT_EQ(started, 1);
  fetch_at(std::chrono::seconds(30));
  EXPECT_EQ(started, 2);
  // Counted from the actual start, 30 s plus the 60 s interval, with no leeway taken off.
  EXPECT_EQ(fetcher.next_start(), start + std::chrono::seconds(90));
}

TEST(EventFetcher, TheIntervalIsTheAddressesRefreshWhenShorter) {
  const testing::TempFolder folder;
  // The settings path and HOME both lie in the temporary folder, so the calendars.json written
  // there is the one found, whatever the user running the tests has at home.
  const CalendarLookup lookup{.settings_path = folder / "config.json",
                              .environment = fixed_environment({{"HOME", folder.path().string()}})};
  EXPECT_EQ(EventFetcher::interval_for(lookup), EventFetcher::kInterval);  // no calendars.json
  // Two minutes is shorter than the default of five and wins. Thirty is longer, so the default
  // stays.
  const struct {
    std::string_view calendars;
    std::chrono::seconds interval;
  } cases[] = {
      {.calendars = R"({"calendars": [{"url": "https://example.com/a.ics"}], "refreshMinutes": 2})",
       .interval = std::chrono::minutes{2}},
      {.calendars = R"({"calendars": [{"url": "https://example.com/a.ics"}], "refreshMinutes": 30})",
       .interval = EventFetcher::kInterval},
      // Files need no refreshing: their changes are watched.
      {.calendars = R"({"calendars": [{"path": "~/a.ics"}], "refreshMinutes": 1})",
       .interval = EventFetcher::kInterval},
  };
  for (const auto& c : cases) {
    // The same file is overwritten for each case, so interval_for has to read it anew on each
    // call.
    testing::write_file(folder / "calendars.json", std::string{c.calendars});
    EXPECT_EQ(EventFetcher::interval_for(lookup), c.interval) << c.calendars;
  }
}

// The whole loop on a pseudo-terminal: "q" is typed before it starts, so it draws one frame
// and quits. Returns what it wrote.
std::string one_frame(const Environment& environment) {
  testing::TempFolder folder;
  Settings settings;
  // Auto is the theme that depends on the environment. Motion is off so that no animation adds to
  // the output.
  settings.tui.theme = Theme::Auto;
  settings.tui.motion = Motion::Off;
  EXPECT_TRUE(ConfigStore::save(folder / "config.json", settings));
  winsize size{};
  // A small terminal keeps the output short. It is read only after the view has quit, so until
  // then it has to fit into the pseudo-terminal's buffer.
  size.ws_row = 12;
  size.ws_col = 40;
  int controller = -1;
  int terminal = -1;
  EXPECT_EQ(::openpty(&controller, &terminal, nullptr, nullptr, &size), 0);
  // Waits in the terminal's input until the loop reads its first key.
  EXPECT_EQ(::write(controller, "q", 1), 1);
  {
    // The color depth is fixed, so the codes looked for in the output do not depend on the
    // terminal the tests run in. The inner block destroys the screen before its output is
    // collected.
    auto screen = TerminalScreen::open(terminal, terminal, ColorDepth::Ansi16);
    EXPECT_TRUE(screen);
    if (screen) {
      EXPECT_TRUE(run_interactive_view(**screen, folder / "config.json", settings, environment));
      EXPECT_TRUE((*screen)->restore());
    }
  }
  std::string bytes;
  pollfd ready{controller, POLLIN, 0};
  // The terminal end is still open, so a plain read would block after the last byte instead of
  // reporting the end. 100 ms of silence is taken as the end.
  while (::poll(&ready, 1, 100) > 0) {
    char chunk[4096];
    const ssize_t count = ::read(controller, chunk, sizeof chunk);
    if (count <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
  ::close(controller);
  ::close(terminal);
  return bytes;
}

bool writes_foreground(std::string_view bytes, std::string_view code) {
  // A color can come by itself, as in ESC[33m, or last after another attribute, as in ESC[1;33m.
  // Both forms are looked for.
  const std::string alone = fmt::format("\x1b[{}m", code);
  const std::string after_bold = fmt::format(";{}m", code);
  return bytes.find(alone) != std::string_view::npos ||
         bytes.find(after_bold) != std::string_view::npos;
}

// NO_COLOR of the environment passed in decides the auto theme: present, even empty, it is
// monochrome (no yellow bars, dark gray hints); absent, it is yellow.
TEST(InteractiveView, AutoThemeFollowsNoColorOfTheGivenEnvironment) {
  // In the 16-color codes 33 is yellow and 90 is bright black, the dark gray of the hints.
  const std::string colored = one_frame(fixed_environment({}));
  EXPECT_TRUE(writes_foreground(colored, "33")) << colored;
  const std::string monochrome = one_frame(fixed_environment({{"NO_COLOR", ""}}));
  EXPECT_FALSE(writes_foreground(monochrome, "33")) << monochrome;
  EXPECT_TRUE(writes_foreground(monochrome, "90")) << monochrome;
}

}  // namespace
}  // namespace glimra::tui
