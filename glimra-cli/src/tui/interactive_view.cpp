/*
 * Drives the terminal view in a loop of three steps: refresh brings the state up to the moment,
 * draw paints the screen in front, and dispatch waits for a key. A key goes through handle_key to
 * request_for, where the front screen turns it into a ScreenRequest; carry_out performs it and
 * hand_back reports how it went. The steps share InteractiveState, while LoopParts keeps the
 * clocks, the fetcher and the effects, which the key handlers do not see. update_rows has to
 * follow a new snapshot or event list, because the selection and the event indexes refer to them.
 */
#include "tui/interactive_view.h"

#include <algorithm>
#include <functional>

#include "calendar/calendar_sources.h"
#include "calendar/event_source.h"
#include "calendar/open_event.h"
#include "glimra/check_in.h"
#include "glimra/config_store.h"
#include "glimra/settings_reload.h"
#include "term/terminal_screen.h"
#include "tui/effects.h"
#include "tui/history_view.h"
#include "tui/key_bindings.h"
#include "tui/main_view.h"
#include "tui/theme.h"
#include "tui/toolkit.h"

namespace glimra::tui {
namespace {

using std::chrono::milliseconds;

// The settings file and the calendar files are looked at on this interval. key_wait measures
// against the same constant, so the wait for a key follows when it changes.
constexpr auto kReloadInterval = milliseconds{500};
constexpr std::uint16_t kScrollStep = 5;

// Compares before subtracting, so the offset stops at the top instead of wrapping: 7 becomes 2,
// while 5 and 3 become 0.
std::uint16_t scrolled_up(std::uint16_t scroll) {
  return scroll > kScrollStep ? scroll - kScrollStep : 0;
}

// Stops at the largest 16-bit value instead of wrapping to the top: 65529 becomes 65534, and 65530
// becomes 65535. The length of the content plays no part here; draw_main_screen stores the offset
// that the drawing hands back.
std::uint16_t scrolled_down(std::uint16_t scroll) {
  return scroll < UINT16_MAX - kScrollStep ? scroll + kScrollStep : UINT16_MAX;
}

// Null when there are no rows, so callers check before using it. The pointer leads into `row_keys`
// and is good only until update_rows rebuilds that list.
const std::string* selected_key(const InteractiveState& state) {
  if (state.selection >= state.row_keys.size()) return nullptr;
  return &state.row_keys[state.selection];
}

ScreenRequest toggle_fold(const InteractiveState& state) {
  const std::string* key = selected_key(state);
  if (!key) return request::Stay{};
  // The change is made on a copy, because the live settings may only follow once the save has
  // succeeded.
  Settings changed = state.settings;
  auto& collapsed = changed.awareness.collapsedSources;
  if (const auto found = std::ranges::find(collapsed, *key); found != collapsed.end()) {
    collapsed.erase(found);
  } else {
    collapsed.push_back(*key);
    // Sorting makes the stored list independent of the order of folding. It also puts equal
    // entries side by side, which std::unique needs: b, a, b with c added becomes a, b, c.
    std::ranges::sort(collapsed);
    collapsed.erase(std::unique(collapsed.begin(), collapsed.end()), collapsed.end());
  }
  return request::SaveSettings{std::move(changed)};
}

bool life_is_unconfigured(const InteractiveState& state) {
  return std::ranges::any_of(state.snapshot.rows, [](const ProgressRow& row) {
    return is_unconfigured_life(row);
  });
}

// Asks for a save that makes the selected row the progress source. An event row is refused, and so
// is the life row while the snapshot marks it as unconfigured.
ScreenRequest choose_progress_source(const InteractiveState& state) {
  const std::string* key = selected_key(state);
  if (!key || is_event_row_key(*key)) return request::Stay{};
  if (*key == to_text(Period::Life) && life_is_unconfigured(state)) return request::Stay{};
  Settings changed = state.settings;
  changed.macOS.statusItemSource = *key;
  return request::SaveSettings{std::move(changed)};
}

ScreenRequest open_current_event(const InteractiveState& state) {
  const std::string* key = selected_key(state);
  const CalendarEvent* event = state.current();
  // The selected row must be the event row, and the event must have an address, since both the
  // event and the address are dereferenced below. In every other case the key does nothing.
  if (!key || !is_event_row_key(*key) || !event || !address_to_open(*event)) {
    return request::Stay{};
  }
  return request::OpenPage{*address_to_open(*event)};
}

// The screen in front turns the key into a request.
ScreenRequest request_for(InteractiveState& state, const KeyEvent& key) {
  // The pointer leads into the variant itself, so a scroll made by the handler stays with the
  // screen in front.
  if (auto* history = std::get_if<HistoryScreen>(&state.front)) {
    return handle_history_key(*history, key);
  }
  if (auto* settings = std::get_if<SettingsScreen>(&state.front)) {
    return handle_settings_key(*settings, state.settings, key);
  }
  return handle_main_key(state, key);
}

// A failed save or open: the settings screen says so in its message line, the other screens in
// the notice under the main view.
void hand_back(InteractiveState& state, const ScreenRequest& request,
               const RequestOutcome& outcome) {
  // The settings screen is told of successes as well as failures, and gets the request along with
  // the outcome to know what was being asked.
  if (auto* settings = std::get_if<SettingsScreen>(&state.front)) {
    take_outcome(*settings, request, outcome);
    return;
  }
  if (outcome) return;
  state.notice = outcome.error();
  // Without this, a notice that replaces a reload's message would be cleared by the next good
  // reload.
  state.notice_from_reload = false;
}

// Saves a changed copy against the live settings: on success the copy becomes live.
RequestOutcome save_settings(InteractiveState& state, Settings changed) {
  // A refused save returns before the assignment below, so the live settings stay as they were and
  // the view does not show a change that was not stored.
  if (auto saved = ConfigStore::save_if_unchanged(state.path, changed, state.settings); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  state.settings = std::move(changed);
  return {};
}

RequestOutcome clear_checks(InteractiveState& state) {
  auto cleared = clear_check_history(state.path, state.settings);
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  // The store returns the settings as they stand after clearing, and these become the live ones;
  // on failure the old ones stay.
  state.settings = std::move(*cleared);
  return {};
}

// What the loop carries through its iterations besides the state the keys work on.
struct LoopParts {
  // Chosen once: the process's environment does not change while it runs.
  const TimeZone* zone;
  bool no_color;
  SettingsReloader reloader;
  EventFetcher fetcher;
  MotionEffects effects;
  // Stays fixed while the loop runs; the animation's phase is counted from it.
  SteadyClock::time_point start;
  // Holds the tick at which the reload began, so the time a reload takes counts towards the next
  // interval.
  SteadyClock::time_point last_reload;
  SteadyClock::time_point last_frame;
  // calendars.json and the calendars it names, looked at with the settings file: a change
  // fetches at once rather than at the next five-minute fetch, and sets how often to fetch.
  std::function<std::string()> calendar_identity = {};
  std::function<EventFetcher::Clock::duration()> fetch_interval = {};
  // The identity at the last look. A different one means that the calendar files have changed.
  std::string calendar_seen = {};
};

// The overload with an error code does not throw on a file system error, so a path that cannot be
// examined counts as having no calendars file.
bool has_calendars_file(const std::filesystem::path& settings_path) {
  std::error_code error;
  return std::filesystem::exists(calendar_settings_path(settings_path), error);
}

// Reload when due, the snapshot for now, the calendar's list when it has come, the next fetch
// when due, and the rows with the selection. Returns the moment the frame is drawn for.
std::expected<ZonedTime, std::string> refresh(InteractiveState& state, LoopParts& loop,
                                              SteadyClock::time_point tick) {
  // The reload comes first, so the snapshot and the rows below are already made from the new
  // settings.
  if (tick - loop.last_reload >= kReloadInterval) {
    apply_reload(state, loop.reloader.reload());
    loop.last_reload = tick;
    state.calendars_file = has_calendars_file(state.path);
    // Calling an empty std::function throws. This check covers `fetch_interval` too, so the two
    // must be set together.
    if (loop.calendar_identity) {
      std::string identity = loop.calendar_identity();
      if (identity != loop.calendar_seen) {
        // Marked before start_if_due runs below, so a changed calendar does not have to wait for
        // another pass.
        loop.fetcher.make_due();
        loop.fetcher.set_interval(loop.fetch_interval());
      }
      loop.calendar_seen = std::move(identity);
    }
  }

  const ZonedTime now = local_now(loop.zone);
  auto snapshot = compute_snapshot(state.settings, now);
  if (!snapshot) return std::unexpected(std::move(snapshot.error()));
  state.snapshot = std::move(*snapshot);

  // Until a new list has come, the previous events stay. Once it is replaced, the stored indexes
  // may not fit the new list until update_rows sets them again, so nothing in between may call
  // current() or next().
  if (auto events = loop.fetcher.take_result()) state.events = std::move(*events);
  loop.fetcher.start_if_due(tick);
  update_rows(state, now.get_sys_time());
  return now;
}

void draw_main_screen(Buffer& frame, Rect area, InteractiveState& state, LoopParts& loop,
                      const Palette& palette, SteadyClock::time_point tick, const ZonedTime& now) {
  const auto since_start = std::chrono::duration_cast<milliseconds>(tick - loop.start);
  const auto elapsed = std::chrono::duration_cast<milliseconds>(tick - loop.last_frame);
  // The key and the notice go into the input as views of strings held in `state`, so neither may
  // change before the drawing is done.
  const std::string* key = selected_key(state);
  const MainViewInput input{
      state.snapshot,
      state.settings,
      palette,
      key ? std::optional<std::string_view>(*key) : std::nullopt,
      state.current(),
      animation_frame(state.settings.tui.motion, since_start),
      state.main_scroll,
      state.notice ? std::optional<std::string_view>(*state.notice) : std::nullopt,
      now,
      state.next()};
  state.main_scroll = draw_main_view(frame, area, input);
  // The effects work on the cells just drawn, so they come after the view.
  loop.effects.apply(frame, area, elapsed);
}

// One frame of the screen in front, at the terminal's current size.
std::expected<void, std::string> draw(TerminalScreen& terminal, InteractiveState& state,
                                      LoopParts& loop, SteadyClock::time_point tick,
                                      const ZonedTime& now) {
  // Resolved anew for each frame, since a reload or a save may have changed the theme.
  const Palette palette = resolve_palette(state.settings.tui.theme, loop.no_color);
  loop.effects.refresh(state.settings.tui.motion, palette);

  const auto area = terminal.size();
  if (!area) return std::unexpected(area.error());
  Buffer& frame = terminal.start_frame(*area);
  if (auto* settings = std::get_if<SettingsScreen>(&state.front)) {
    draw_settings_screen(frame, *area, state.settings, *settings, palette);
  } else if (auto* history = std::get_if<HistoryScreen>(&state.front)) {
    // Writing the used offset back keeps the next key press counting from what is on screen, not
    // from a position beyond the end.
    history->scroll =
        draw_history_view(frame, *area, state.settings, palette, history->scroll, now);
  } else {
    draw_main_screen(frame, *area, state, loop, palette, tick, now);
  }
  // The effects' time step is the time since the previous frame, whichever screen it showed.
  loop.last_frame = tick;
  return terminal.finish_frame();
}

// Waits for one key press and carries it out; a wait that ends without one changes nothing.
std::expected<KeyResult, std::string> dispatch(TerminalScreen& terminal, InteractiveState& state,
                                               LoopParts& loop) {
  // Measured from the present rather than from the frame's tick, so the time spent drawing
  // shortens the wait instead of delaying the next reload.
  const auto key =
      terminal.read_key(key_wait(state.settings.tui.motion, SteadyClock::now() - loop.last_reload));
  if (!key) return std::unexpected(key.error());
  // The outer value tells an input error from a normal wait, the inner one whether a key came.
  // Repeats and releases are dropped, so a key reported in all three ways acts once.
  if (!*key || (*key)->kind != KeyKind::Press) return KeyResult::Continue;
  const KeyResult result = handle_key(state, **key);
  // A theme or motion chosen on the settings screen shows on the very next frame.
  loop.effects.refresh(state.settings.tui.motion,
                       resolve_palette(state.settings.tui.theme, loop.no_color));
  return result;
}

}  // namespace

// Finds the events by pointer and stores them as indexes, which requires that both searches return
// pointers into `state.events`.
void update_rows(InteractiveState& state, const Instant& now) {
  const CalendarEvent* current = find_current_event(state.events, now);
  state.current_event =
      current ? std::optional<std::size_t>(current - state.events.data()) : std::nullopt;
  const CalendarEvent* next = state.calendars_file ? find_next_event(state.events, now) : nullptr;
  state.next_event = next ? std::optional<std::size_t>(next - state.events.data()) : std::nullopt;

  // One key for each snapshot row in its order, then the current event's key at the end. The next
  // event gets no key and so cannot be selected.
  state.row_keys.clear();
  for (const ProgressRow& row : state.snapshot.rows) {
    state.row_keys.emplace_back(to_text(row.period));
  }
  if (current) state.row_keys.push_back(event_row_key(*current));

  // The configured source picks the starting row on the first call only; after that, choosing
  // another source does not move the selection. An unknown source starts at row 0.
  if (!state.selection_initialised) {
    const auto source = std::ranges::find(state.row_keys, state.settings.macOS.statusItemSource);
    state.selection = source == state.row_keys.end()
                          ? 0
                          : static_cast<std::size_t>(source - state.row_keys.begin());
    state.selection_initialised = true;
  }
  // The selection is a position, so it must shrink with the list: when an event ends and six keys
  // are left, 6 becomes 5. An empty list gives 0.
  state.selection =
      std::min(state.selection, state.row_keys.empty() ? 0 : state.row_keys.size() - 1);
}

void apply_reload(InteractiveState& state,
                  std::expected<std::optional<Settings>, std::string> reloaded) {
  // A failed reload leaves the live settings in force and replaces whatever notice was showing.
  if (!reloaded) {
    state.notice = std::move(reloaded.error());
    state.notice_from_reload = true;
    return;
  }
  // An absent value means nothing new to take over, but it still counts as a good reload for the
  // notice below.
  if (*reloaded) state.settings = std::move(**reloaded);
  // A reload answers for its own message only: a refused save or a failed open must stay up
  // long enough to be read, not half a second at most.
  if (state.notice_from_reload) {
    state.notice.reset();
    state.notice_from_reload = false;
  }
}

std::chrono::milliseconds key_wait(Motion motion, SteadyClock::duration since_reload) {
  // Rounding up avoids waking just before the reload is due: with 499.2 ms gone, the wait is 1 ms,
  // where rounding down would give 0 and spin. An overdue reload gives a negative value, which the
  // clamp turns into 0.
  const auto until_reload = std::chrono::ceil<milliseconds>(kReloadInterval - since_reload);
  return std::clamp(until_reload, milliseconds{0}, input_wait(motion));
}

ScreenRequest handle_main_key(InteractiveState& state, const KeyEvent& key) {
  const auto action = main_action(key);
  if (!action) return request::Stay{};
  const std::size_t last = state.row_keys.empty() ? 0 : state.row_keys.size() - 1;
  switch (*action) {
    case MainAction::SelectPrevious:
      if (state.selection > 0) --state.selection;
      break;
    case MainAction::SelectNext:
      // Stops on the last row: with three keys, 2 stays 2. With no keys `last` is 0, so the
      // selection stays 0.
      state.selection = std::min(state.selection + 1, last);
      break;
    case MainAction::ScrollTop:
      state.main_scroll = 0;
      break;
    case MainAction::ScrollUp:
      state.main_scroll = scrolled_up(state.main_scroll);
      break;
    case MainAction::ScrollDown:
      state.main_scroll = scrolled_down(state.main_scroll);
      break;
    case MainAction::Fold:
      return toggle_fold(state);
    case MainAction::ChooseSource:
      return choose_progress_source(state);
    case MainAction::OpenEvent:
      return open_current_event(state);
    case MainAction::ShowHistory:
      return request::ShowHistory{};
    case MainAction::ShowSettings:
      return request::ShowSettings{};
    case MainAction::Quit:
      return request::Quit{};
  }
  return request::Stay{};
}

// Quit is the one request that ends the loop. Stay matches no branch and falls through to
// Continue.
KeyResult carry_out(InteractiveState& state, ScreenRequest request) {
  if (std::holds_alternative<request::Quit>(request)) return KeyResult::Quit;
  if (std::holds_alternative<request::Close>(request)) {
    state.front = MainScreen{};
  } else if (std::holds_alternative<request::ShowHistory>(request)) {
    state.front = HistoryScreen{};  // always at the top
  } else if (std::holds_alternative<request::ShowSettings>(request)) {
    state.front = SettingsScreen{};  // always fresh: row 0, no message, nothing armed
  } else if (auto* save = std::get_if<request::SaveSettings>(&request)) {
    // The save runs before hand_back is entered and moves the settings out of the request. What
    // remains useful in the request is its kind, not its settings.
    hand_back(state, request, save_settings(state, std::move(save->settings)));
  } else if (std::holds_alternative<request::ClearCheckHistory>(request)) {
    hand_back(state, request, clear_checks(state));
  } else if (const auto* page = std::get_if<request::OpenPage>(&request)) {
    hand_back(state, request, state.open_page(page->address));
  }
  return KeyResult::Continue;
}

KeyResult handle_key(InteractiveState& state, const KeyEvent& key) {
  // Tested before the front screen sees the key, so no screen can take it for itself.
  if (matches(kInterruptKey, key)) return KeyResult::Quit;
  // The key was seen, so the notice was too.
  if (state.notice && !state.notice_from_reload) state.notice.reset();
  return carry_out(state, request_for(state, key));
}

std::expected<void, std::string> run_interactive_view(TerminalScreen& terminal,
                                                      const std::filesystem::path& path,
                                                      Settings settings,
                                                      const Environment& environment) {
  InteractiveState state;
  state.settings = std::move(settings);
  state.path = path;
  state.open_page = [](const std::string& address) { return open_event(address); };
  state.calendars_file = has_calendars_file(path);

  // One moment serves all three clocks, so the first reload falls due half a second after the
  // start; the settings passed in serve until then.
  const SteadyClock::time_point start = SteadyClock::now();
  const TimeZone* zone = choose_time_zone(environment("TZ"));
  const bool no_color = environment("NO_COLOR").has_value();
  LoopParts loop{
      .zone = zone,
      .no_color = no_color,
      .reloader = SettingsReloader(state.path),
      // The worker may outlive the loop, so it keeps its own copy of the environment.
      .fetcher =
          EventFetcher([zone, lookup = CalendarLookup{.settings_path = path,
                                                      .environment = environment,
                                                      .refresh = AddressRefresh::BeforeReading}](
                           std::promise<std::vector<CalendarEvent>> channel) {
            run_event_worker(std::move(channel), zone, lookup);
          }),
      .effects = MotionEffects(state.settings.tui.motion,
                               resolve_palette(state.settings.tui.theme, no_color)),
      .start = start,
      .last_reload = start,
      .last_frame = start,
  };
  const CalendarLookup calendar_files{.settings_path = path, .environment = environment};
  loop.calendar_identity = [calendar_files] { return calendar_files_identity(calendar_files); };
  // Taken before the loop begins, so the first look compares with a real identity and does not
  // mistake unchanged files for a change.
  loop.calendar_seen = loop.calendar_identity();
  loop.fetch_interval = [calendar_files] { return EventFetcher::interval_for(calendar_files); };
  loop.fetcher.set_interval(loop.fetch_interval());
  loop.fetcher.start_if_due(start);

  for (;;) {
    // The same tick serves refresh and draw, so the reload, the fetch and the effects of one pass
    // agree on the time. The first frame is drawn before the first wait for a key.
    const SteadyClock::time_point tick = SteadyClock::now();
    const auto now = refresh(state, loop, tick);
    if (!now) return std::unexpected(now.error());
    if (auto drawn = draw(terminal, state, loop, tick, *now); !drawn) return drawn;
    const auto result = dispatch(terminal, state, loop);
    if (!result) return std::unexpected(result.error());
    if (*result == KeyResult::Quit) return {};
  }
}

}  // namespace glimra::tui
