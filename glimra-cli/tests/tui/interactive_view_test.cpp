#include "tui/interactive_view.h"

#include <gtest/gtest.h>

#include <atomic>

#include "glimra/config_store.h"
#include "glimra/time_text.h"
#include "temp_folder.h"
#include "zoned_test_support.h"

namespace glimra::tui {
namespace {

const TimeZone* const kZone = glimra::testing::zone("Europe/Berlin");
const Instant kNow = *parse_rfc3339("2025-01-06T14:30:00+01:00");

// A row that starts at `start`; with an empty `start`, one without bounds (no birth date).
ProgressRow row(Period period, std::string_view start = "2025-01-06T08:00:00+01:00") {
  ProgressRow result;
  result.period = period;
  if (!start.empty()) {
    const ZonedMillis at{kZone, *parse_rfc3339_millis(start)};
    result.bounds = LocalInterval{at, at};
  }
  return result;
}

CalendarEvent event(std::int64_t id, std::optional<std::string> url,
                    std::string_view end = "2025-01-06T15:00:00+01:00") {
  return {"Review", std::nullopt, std::move(url),
          ZonedMillis{kZone, *parse_rfc3339_millis("2025-01-06T14:00:00+01:00")},
          ZonedMillis{kZone, *parse_rfc3339_millis(end)}, id};
}

class InteractiveKeys : public ::testing::Test {
 protected:
  testing::TempFolder folder;
  InteractiveState state;
  std::vector<std::string> opened;

  void SetUp() override {
    state.path = folder / "config.json";
    state.snapshot.rows = {row(Period::Day), row(Period::Week), row(Period::Life, "")};
    state.open_page = [this](const std::string& address) -> std::expected<void, std::string> {
      opened.push_back(address);
      return {};
    };
    save(state.settings);
  }

  void save(const Settings& settings) { ASSERT_TRUE(ConfigStore::save(state.path, settings)); }
  Settings on_disk() const { return *ConfigStore::load(state.path); }

  void press(KeyEvent key) { EXPECT_EQ(handle_key(state, key), KeyResult::Continue); }
  void press(char32_t character) { press(char_key(character)); }
  void refresh() { update_rows(state, kNow); }
};

TEST_F(InteractiveKeys, SelectionStartsAtTheProgressSourceAndStaysInRange) {
  state.settings.macOS.statusItemSource = "week";
  refresh();
  EXPECT_EQ(state.row_keys, (std::vector<std::string>{"day", "week", "life"}));
  EXPECT_EQ(state.selection, 1u);

  press(special_key(KeyCode::Down));
  press('j');
  EXPECT_EQ(state.selection, 2u);
  press(']');
  EXPECT_EQ(state.selection, 2u);
  for (int i = 0; i < 3; ++i) press('k');
  EXPECT_EQ(state.selection, 0u);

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
  state.selection = 3;
  state.events.clear();
  refresh();
  EXPECT_EQ(state.selection, 2u);
}

TEST_F(InteractiveKeys, FoldingKeepsTheListSortedAndUnfoldingRestoresIt) {
  Settings settings;
  settings.awareness.collapsedSources = {"year", "day", "counter"};
  save(settings);
  state.settings = settings;
  refresh();
  state.selection = 1;  // week
  press(special_key(KeyCode::Enter));
  EXPECT_EQ(state.settings.awareness.collapsedSources,
            (std::vector<std::string>{"counter", "day", "week", "year"}));
  EXPECT_EQ(on_disk(), state.settings);
  press(' ');
  EXPECT_EQ(state.settings.awareness.collapsedSources,
            (std::vector<std::string>{"counter", "day", "year"}));
  EXPECT_EQ(on_disk(), state.settings);
  EXPECT_FALSE(state.notice);
}

TEST_F(InteractiveKeys, ProgressSourceRefusesEventsAndAnUnconfiguredLife) {
  state.events = {event(9, std::nullopt)};
  refresh();
  for (std::size_t refused : {2u, 3u}) {  // life without a birth date, the event
    state.selection = refused;
    press('s');
    EXPECT_EQ(state.settings.macOS.statusItemSource, "day");
    EXPECT_FALSE(state.notice);
  }
  state.selection = 1;
  press('s');
  EXPECT_EQ(state.settings.macOS.statusItemSource, "week");
  EXPECT_EQ(on_disk().macOS.statusItemSource, "week");
}

TEST_F(InteractiveKeys, AChangedFileRefusesTheSaveWithANotice) {
  Settings other;
  other.tui.theme = Theme::Gruvbox;
  save(other);
  refresh();
  press('s');
  EXPECT_EQ(state.notice, "configuration changed externally; reload before saving");
  EXPECT_EQ(state.settings, Settings{});
  EXPECT_EQ(on_disk(), other);
}

TEST_F(InteractiveKeys, OpenWorksOnlyOnAnEventRowWithAnAddress) {
  state.events = {event(4, "https://cal/4")};
  refresh();
  press('o');  // on the day row
  EXPECT_TRUE(opened.empty());
  state.selection = 3;
  press('o');
  EXPECT_EQ(opened, std::vector<std::string>{"https://cal/4"});

  state.open_page = [](const std::string&) -> std::expected<void, std::string> {
    return std::unexpected(std::string{"Could not open event: No such file or directory"});
  };
  press('o');
  EXPECT_EQ(state.notice, "Could not open event: No such file or directory");

  state.events = {event(4, std::nullopt)};
  state.notice.reset();
  refresh();
  press('o');
  EXPECT_FALSE(state.notice);
}

TEST_F(InteractiveKeys, ScrollingAndScreens) {
  refresh();
  press(special_key(KeyCode::PageDown));
  press(special_key(KeyCode::PageDown));
  press(special_key(KeyCode::PageUp));
  EXPECT_EQ(state.main_scroll, 5);
  state.main_scroll = 65533;
  press(special_key(KeyCode::PageDown));
  EXPECT_EQ(state.main_scroll, 65535);
  press(special_key(KeyCode::Home));
  EXPECT_EQ(state.main_scroll, 0);

  press('h');
  EXPECT_TRUE(state.history_open);
  press(special_key(KeyCode::PageDown));
  press(special_key(KeyCode::Up));  // arrows do nothing here
  press('j');
  EXPECT_EQ(state.history_scroll, 5);
  EXPECT_EQ(state.selection, 0u);
  press(special_key(KeyCode::Esc));
  EXPECT_FALSE(state.history_open);
  press('h');
  EXPECT_EQ(state.history_scroll, 0);
  EXPECT_EQ(handle_key(state, char_key('q')), KeyResult::Quit);
  press('h');  // back on the main view
  EXPECT_EQ(handle_key(state, special_key(KeyCode::Esc)), KeyResult::Quit);
}

TEST_F(InteractiveKeys, SettingsScreenOpensFreshAndTakesTheKeys) {
  refresh();
  state.selection = 1;
  press('e');
  ASSERT_TRUE(state.settings_screen);
  EXPECT_EQ(state.settings_screen->selected, 0u);
  press(special_key(KeyCode::Right));  // "Day" is no longer visible
  EXPECT_EQ(on_disk().visible.front(), Period::Week);
  EXPECT_EQ(state.settings, on_disk());
  press(special_key(KeyCode::Down));
  press(special_key(KeyCode::Esc));
  EXPECT_FALSE(state.settings_screen);
  EXPECT_EQ(state.selection, 1u);  // the main view's selection survives the visit
  press('e');
  EXPECT_EQ(state.settings_screen->selected, 0u);
  EXPECT_EQ(handle_key(state, char_key('q')), KeyResult::Quit);
}

// A letter with Ctrl or Alt held is not the letter: none of these may fold, save, open a screen
// or quit.
TEST_F(InteractiveKeys, CtrlAndAltLettersDoNothingInTheViews) {
  constexpr KeyModifiers kCtrl{.ctrl = true};
  constexpr KeyModifiers kAlt{.alt = true};
  const KeyEvent keys[] = {
      char_key('s', kCtrl), char_key('j', kCtrl), char_key('e', kCtrl), char_key(' ', kCtrl),
      char_key('q', kAlt),  char_key('j', kAlt),  char_key('h', kAlt),  char_key('s', kAlt),
      char_key('o', kAlt),  char_key('k', kCtrl), char_key('h', kCtrl), char_key(']', kAlt),
      paste_event("see notes: jjq"),
  };
  state.events = {event(4, "https://cal/4")};
  refresh();
  state.selection = 1;
  for (const bool history : {false, true}) {
    state.history_open = history;
    for (const KeyEvent& key : keys) {
      EXPECT_EQ(handle_key(state, key), KeyResult::Continue) << describe(key);
      EXPECT_EQ(state.selection, 1u) << describe(key);
      EXPECT_EQ(state.history_open, history) << describe(key);
      EXPECT_EQ(state.history_scroll, 0) << describe(key);
      EXPECT_FALSE(state.settings_screen) << describe(key);
    }
  }
  EXPECT_EQ(on_disk(), Settings{});
  EXPECT_EQ(state.settings, Settings{});
  EXPECT_TRUE(opened.empty());
}

TEST_F(InteractiveKeys, CtrlCQuitsFromEveryScreen) {
  const KeyEvent ctrl_c = char_key('c', {.ctrl = true});
  refresh();
  EXPECT_EQ(handle_key(state, ctrl_c), KeyResult::Quit);
  state.history_open = true;
  EXPECT_EQ(handle_key(state, ctrl_c), KeyResult::Quit);
  state.history_open = false;
  state.settings_screen.emplace();
  EXPECT_EQ(handle_key(state, ctrl_c), KeyResult::Quit);
  state.settings_screen->editor = open_editor(SettingsRow::DayStart, state.settings);
  EXPECT_EQ(handle_key(state, ctrl_c), KeyResult::Quit);
  state.settings_screen->editor.reset();
  state.settings_screen->picker = open_picker(SettingsRow::Theme, state.settings);
  EXPECT_EQ(handle_key(state, ctrl_c), KeyResult::Quit);
  EXPECT_EQ(on_disk(), Settings{});
}

// A reload takes back only what a reload said; other notices wait for the next key.
TEST_F(InteractiveKeys, NoticesLastUntilTheyCanBeRead) {
  using Reload = std::expected<std::optional<Settings>, std::string>;
  Settings other;
  other.tui.theme = Theme::Gruvbox;
  save(other);
  refresh();
  press('s');
  ASSERT_EQ(state.notice, "configuration changed externally; reload before saving");
  apply_reload(state, Reload(other));  // the file that refused the save comes in
  apply_reload(state, Reload(std::nullopt));
  EXPECT_EQ(state.settings, other);
  EXPECT_EQ(state.notice, "configuration changed externally; reload before saving");
  press(special_key(KeyCode::Down));
  EXPECT_FALSE(state.notice);

  apply_reload(state, Reload(std::unexpected(std::string{"invalid configuration in x: y"})));
  EXPECT_EQ(state.notice, "invalid configuration in x: y");
  press(special_key(KeyCode::Up));  // the file is still broken: a key does not hide that
  EXPECT_EQ(state.notice, "invalid configuration in x: y");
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
  std::atomic<int> started = 0;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  EventFetcher fetcher([&](std::promise<std::vector<CalendarEvent>> channel) {
    ++started;
    released.wait();
    channel.set_value({event(1, std::nullopt)});
  });
  const SteadyClock::time_point start{};
  fetcher.start_if_due(start);
  fetcher.start_if_due(start + std::chrono::seconds(301));  // still under way
  EXPECT_FALSE(fetcher.take_result());
  release.set_value();
  std::optional<std::vector<CalendarEvent>> events;
  while (!events) events = fetcher.take_result();
  EXPECT_EQ(events->size(), 1u);
  EXPECT_FALSE(fetcher.under_way());

  fetcher.start_if_due(start + std::chrono::seconds(299));
  EXPECT_FALSE(fetcher.under_way());
  fetcher.start_if_due(start + std::chrono::seconds(300));
  EXPECT_TRUE(fetcher.under_way());
  while (!fetcher.take_result()) {
  }
  EXPECT_EQ(started, 2);
}

}  // namespace
}  // namespace glimra::tui
