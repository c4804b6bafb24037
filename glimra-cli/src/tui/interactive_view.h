#pragma once

// The interactive view's loop: keeps the live settings in step with the file, recomputes the
// rows every frame, receives calendar events from a background worker, draws the screen in
// front, and carries out what its keys ask for. The screens only ask; the loop owns the
// terminal and all saving and opening. The only other thread is the calendar worker, which
// hands over one list and ends.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "calendar/calendar_events.h"
#include "calendar/event_source.h"
#include "glimra/settings.h"
#include "glimra/snapshot.h"
#include "system/environment.h"
#include "term/key_event.h"
#include "tui/history_view.h"
#include "tui/screen_request.h"
#include "tui/settings_ui.h"
#include "tui/toolkit.h"

namespace glimra::term {
class TerminalScreen;
}  // namespace glimra::term

namespace glimra::tui {

using SteadyClock = std::chrono::steady_clock;

// The main view in front. Its selection and scroll are kept in `InteractiveState`, since they
// survive visits to the other screens.
struct MainScreen {
  friend bool operator==(const MainScreen&, const MainScreen&) = default;
};

// The screen in front, with its own state; the other screens always open fresh.
using FrontScreen = std::variant<MainScreen, HistoryScreen, SettingsScreen>;

// Everything the loop keeps between iterations. Touched by the loop thread only.
struct InteractiveState {
  Settings settings;  // live: replaced by a reload or a save, never changed in place
  std::filesystem::path path;
  std::optional<std::string> notice;
  // The notice came from a failed reload: the next good reload clears it. Any other notice
  // stays until the next key press, however many reloads come first.
  bool notice_from_reload = false;
  ProgressSnapshot snapshot;
  std::vector<CalendarEvent> events;
  std::optional<std::size_t> current_event;  // index into `events`
  // The event that comes next, shown only while calendars.json exists: without it the view is
  // the one it always was.
  bool calendars_file = false;
  std::optional<std::size_t> next_event;  // index into `events`
  std::vector<std::string> row_keys;
  std::size_t selection = 0;
  bool selection_initialised = false;
  std::uint16_t main_scroll = 0;
  FrontScreen front;
  // Starts the page handler for an event's address; a message becomes the notice.
  std::function<std::expected<void, std::string>(const std::string&)> open_page;

  const CalendarEvent* current() const {
    return current_event ? &events[*current_event] : nullptr;
  }
  const CalendarEvent* next() const { return next_event ? &events[*next_event] : nullptr; }
};

// Steps 4, 6 and 7 of an iteration: the current event (and the next one), the row keys and the
// selection.
void update_rows(InteractiveState& state, const Instant& now);

// Takes the result of a periodic reload: new settings (absent when the file is the one read
// last time) or the message of a failed load.
void apply_reload(InteractiveState& state,
                  std::expected<std::optional<Settings>, std::string> reloaded);

// How long to wait for a key: the motion level's wait, but never past the next reload, so a
// change to the file shows within about half a second at every level.
std::chrono::milliseconds key_wait(Motion motion, SteadyClock::duration since_reload);

// What a key asks of the main view: selection and scroll change here (nothing else does);
// folding and choosing the progress source ask for a save, o for the event's page, h and e for
// the other screens.
ScreenRequest handle_main_key(InteractiveState& state, const KeyEvent& key);

enum class KeyResult { Continue, Quit };

// Carries out a request of the screen in front: saves through the store against the live
// settings, clears the check history, opens a page or changes the screen, and hands the
// outcome back to the screen that asked (the settings screen's message, else the notice).
KeyResult carry_out(InteractiveState& state, ScreenRequest request);

// One key press: the screen in front turns it into a request, which is carried out. Ctrl+C
// quits from every screen.
KeyResult handle_key(InteractiveState& state, const KeyEvent& key);

// Runs until the user quits (success) or the rows cannot be computed, the terminal cannot be
// written or input cannot be read (the error). TZ, NO_COLOR and the calendar tool's HOME and
// PATH come from `environment`, each read once when the loop starts.
std::expected<void, std::string> run_interactive_view(TerminalScreen& terminal,
                                                      const std::filesystem::path& path,
                                                      Settings settings,
                                                      const Environment& environment);

}  // namespace glimra::tui
