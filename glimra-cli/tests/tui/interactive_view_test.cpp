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

ProgressRow row(Period period, std::string start = "2025-01-06T08:00:00+01:00") {
  ProgressRow result;
  result.period = period;
  result.start = std::move(start);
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
