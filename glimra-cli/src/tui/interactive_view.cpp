#include "tui/interactive_view.h"

#include <algorithm>
#include <thread>

#include "event_source.h"
#include "glimra/config_store.h"
#include "glimra/settings_reload.h"
#include "open_event.h"
#include "tui/effects.h"
#include "tui/history_view.h"
#include "tui/main_view.h"
#include "tui/terminal_screen.h"
#include "tui/theme.h"

namespace glimra::tui {
namespace {

using std::chrono::milliseconds;

constexpr auto kReloadInterval = milliseconds{500};
constexpr auto kFetchInterval = std::chrono::seconds{300};
constexpr std::uint16_t kScrollStep = 5;

// One of `characters` typed as itself: a letter with Ctrl or Alt held is another key, which
// the views leave alone.
bool is_char(const KeyEvent& key, std::initializer_list<char32_t> characters) {
  return key.code == KeyCode::Char && !key.modifiers.ctrl && !key.modifiers.alt &&
         std::find(characters.begin(), characters.end(), key.character) != characters.end();
}

// Ctrl+C is the key every terminal user tries first to get out; raw mode turns it into a key.
bool is_interrupt(const KeyEvent& key) {
  return key.code == KeyCode::Char && key.modifiers.ctrl && !key.modifiers.alt &&
         (key.character == 'c' || key.character == 'C');
}

std::uint16_t scrolled_up(std::uint16_t scroll) {
  return scroll > kScrollStep ? scroll - kScrollStep : 0;
}

std::uint16_t scrolled_down(std::uint16_t scroll) {
  return scroll < UINT16_MAX - kScrollStep ? scroll + kScrollStep : UINT16_MAX;
}

// Saves a changed copy against the live settings: on success the copy becomes live, otherwise
// the message becomes the notice and nothing changes.
void save_change(InteractiveState& state, Settings changed) {
  if (auto saved = ConfigStore::save_if_unchanged(state.path, changed, state.settings); !saved) {
    state.notice = std::move(saved.error());
    state.notice_from_reload = false;
    return;
  }
  state.settings = std::move(changed);
}

const std::string* selected_key(const InteractiveState& state) {
  if (state.selection >= state.row_keys.size()) return nullptr;
  return &state.row_keys[state.selection];
}

void toggle_fold(InteractiveState& state) {
  const std::string* key = selected_key(state);
  if (!key) return;
  Settings changed = state.settings;
  auto& collapsed = changed.awareness.collapsedSources;
  if (const auto found = std::ranges::find(collapsed, *key); found != collapsed.end()) {
    collapsed.erase(found);
  } else {
    collapsed.push_back(*key);
    std::ranges::sort(collapsed);
    collapsed.erase(std::unique(collapsed.begin(), collapsed.end()), collapsed.end());
  }
  save_change(state, std::move(changed));
}

bool life_is_unconfigured(const InteractiveState& state) {
  return std::ranges::any_of(state.snapshot.rows, [](const ProgressRow& row) {
    return is_unconfigured_life(row);
  });
}

void choose_progress_source(InteractiveState& state) {
  const std::string* key = selected_key(state);
  if (!key || key->starts_with(kEventRowKeyPrefix)) return;
  if (*key == to_text(Period::Life) && life_is_unconfigured(state)) return;
  Settings changed = state.settings;
  changed.macOS.statusItemSource = *key;
  save_change(state, std::move(changed));
}

void open_current_event(InteractiveState& state) {
  const std::string* key = selected_key(state);
  const CalendarEvent* event = state.current();
  if (!key || !key->starts_with(kEventRowKeyPrefix) || !event || !event->editUrl) return;
  if (auto opened = state.open_page(*event->editUrl); !opened) {
    state.notice = opened.error();
    state.notice_from_reload = false;
  }
}

KeyResult handle_main_key(InteractiveState& state, const KeyEvent& key) {
  const std::size_t last = state.row_keys.empty() ? 0 : state.row_keys.size() - 1;
  if (key.code == KeyCode::Up || is_char(key, {'k', '['})) {
    if (state.selection > 0) --state.selection;
  } else if (key.code == KeyCode::Down || is_char(key, {'j', ']'})) {
    state.selection = std::min(state.selection + 1, last);
  } else if (key.code == KeyCode::Home) {
    state.main_scroll = 0;
  } else if (key.code == KeyCode::PageUp) {
    state.main_scroll = scrolled_up(state.main_scroll);
  } else if (key.code == KeyCode::PageDown) {
    state.main_scroll = scrolled_down(state.main_scroll);
  } else if (key.code == KeyCode::Enter || is_char(key, {' '})) {
    toggle_fold(state);
  } else if (is_char(key, {'s'})) {
    choose_progress_source(state);
  } else if (is_char(key, {'o'})) {
    open_current_event(state);
  } else if (is_char(key, {'h'})) {
    state.history_open = true;
    state.history_scroll = 0;
  } else if (is_char(key, {'e'})) {
    state.settings_screen.emplace();  // always fresh: row 0, no message, nothing armed
  } else if (key.code == KeyCode::Esc || is_char(key, {'q'})) {
    return KeyResult::Quit;
  }
  return KeyResult::Continue;
}

KeyResult handle_history_key(InteractiveState& state, const KeyEvent& key) {
  if (key.code == KeyCode::Home) {
    state.history_scroll = 0;
  } else if (key.code == KeyCode::PageUp) {
    state.history_scroll = scrolled_up(state.history_scroll);
  } else if (key.code == KeyCode::PageDown) {
    state.history_scroll = scrolled_down(state.history_scroll);
  } else if (key.code == KeyCode::Esc || is_char(key, {'h'})) {
    state.history_open = false;
  } else if (is_char(key, {'q'})) {
    return KeyResult::Quit;
  }
  return KeyResult::Continue;
}

KeyResult handle_settings_screen_key(InteractiveState& state, const KeyEvent& key) {
  switch (handle_settings_key(*state.settings_screen, state.settings, state.path, key)) {
    case SettingsKeyResult::Stay:
      break;
    case SettingsKeyResult::Close:
      state.settings_screen.reset();
      break;
    case SettingsKeyResult::Quit:
      return KeyResult::Quit;
  }
  return KeyResult::Continue;
}

}  // namespace

EventFetcher::EventFetcher(Worker worker) : worker_(std::move(worker)) {}

void EventFetcher::start_if_due(SteadyClock::time_point now) {
  if (receiver_ || (last_start_ && now - *last_start_ < kFetchInterval)) return;
  std::promise<std::vector<CalendarEvent>> sender;
  auto receiver = sender.get_future();
  try {
    // Detached: quitting must never wait for a slow calendar tool.
    std::thread(worker_, std::move(sender)).detach();
  } catch (const std::system_error&) {
    return;  // no thread to be had now; the next iteration tries again
  }
  receiver_ = std::move(receiver);
  last_start_ = now;
}

std::optional<std::vector<CalendarEvent>> EventFetcher::take_result() {
  if (!receiver_ || receiver_->wait_for(milliseconds{0}) != std::future_status::ready) {
    return std::nullopt;
  }
  auto events = receiver_->get();
  receiver_.reset();
  return events;
}

void update_rows(InteractiveState& state, const Instant& now) {
  const CalendarEvent* current = find_current_event(state.events, now);
  state.current_event =
      current ? std::optional<std::size_t>(current - state.events.data()) : std::nullopt;

  state.row_keys.clear();
  for (const ProgressRow& row : state.snapshot.rows) {
    state.row_keys.emplace_back(to_text(row.period));
  }
  if (current) state.row_keys.push_back(event_row_key(*current));

  if (!state.selection_initialised) {
    const auto source = std::ranges::find(state.row_keys, state.settings.macOS.statusItemSource);
    state.selection = source == state.row_keys.end()
                          ? 0
                          : static_cast<std::size_t>(source - state.row_keys.begin());
    state.selection_initialised = true;
  }
  state.selection = std::min(state.selection, state.row_keys.empty() ? 0 : state.row_keys.size() - 1);
}

void apply_reload(InteractiveState& state,
                  std::expected<std::optional<Settings>, std::string> reloaded) {
  if (!reloaded) {
    state.notice = std::move(reloaded.error());
    state.notice_from_reload = true;
    return;
  }
  if (*reloaded) state.settings = std::move(**reloaded);
  // A reload answers for its own message only: a refused save or a failed open must stay up
  // long enough to be read, not half a second at most.
  if (state.notice_from_reload) {
    state.notice.reset();
    state.notice_from_reload = false;
  }
}

std::chrono::milliseconds key_wait(Motion motion, SteadyClock::duration since_reload) {
  const auto until_reload =
      std::chrono::ceil<milliseconds>(kReloadInterval - since_reload);
  return std::clamp(until_reload, milliseconds{0}, input_wait(motion));
}

KeyResult handle_key(InteractiveState& state, const KeyEvent& key) {
  if (is_interrupt(key)) return KeyResult::Quit;
  // The key was seen, so the notice was too.
  if (state.notice && !state.notice_from_reload) state.notice.reset();
  if (state.settings_screen) return handle_settings_screen_key(state, key);
  return state.history_open ? handle_history_key(state, key) : handle_main_key(state, key);
}

std::expected<void, std::string> run_interactive_view(TerminalScreen& terminal,
                                                      const std::filesystem::path& path,
                                                      Settings settings) {
  InteractiveState state;
  state.settings = std::move(settings);
  state.path = path;
  state.open_page = [](const std::string& address) { return open_event(address); };

  const SteadyClock::time_point loop_start = SteadyClock::now();
  SteadyClock::time_point last_reload = loop_start;
  SteadyClock::time_point last_frame = loop_start;
  MotionEffects effects(state.settings.tui.motion, resolve_palette(state.settings.tui.theme));
  EventFetcher fetcher(run_event_worker);
  SettingsReloader reloader(state.path);
  fetcher.start_if_due(loop_start);

  for (;;) {
    const SteadyClock::time_point tick = SteadyClock::now();
    if (tick - last_reload >= kReloadInterval) {
      apply_reload(state, reloader.reload());
      last_reload = tick;
    }

    const ZonedTime now = local_now();
    auto snapshot = compute_snapshot(state.settings, now);
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    state.snapshot = std::move(*snapshot);

    if (auto events = fetcher.take_result()) state.events = std::move(*events);
    fetcher.start_if_due(tick);
    update_rows(state, now.get_sys_time());

    const Motion motion = state.settings.tui.motion;
    const Palette palette = resolve_palette(state.settings.tui.theme);
    const auto since_start = std::chrono::duration_cast<milliseconds>(tick - loop_start);
    effects.refresh(motion, palette);
    const auto elapsed = std::chrono::duration_cast<milliseconds>(tick - last_frame);
    last_frame = tick;

    const auto area = terminal.size();
    if (!area) return std::unexpected(area.error());
    Buffer& frame = terminal.start_frame(*area);
    if (state.settings_screen) {
      draw_settings_screen(frame, *area, state.settings, *state.settings_screen, palette);
    } else if (state.history_open) {
      state.history_scroll =
          draw_history_view(frame, *area, state.settings, palette, state.history_scroll, now);
    } else {
      const std::string* key = selected_key(state);
      const MainViewInput input{
          state.snapshot,
          state.settings,
          palette,
          key ? std::optional<std::string_view>(*key) : std::nullopt,
          state.current(),
          animation_frame(motion, since_start),
          state.main_scroll,
          state.notice ? std::optional<std::string_view>(*state.notice) : std::nullopt,
          now};
      state.main_scroll = draw_main_view(frame, *area, input);
      effects.apply(frame, *area, elapsed);
    }
    if (auto written = terminal.finish_frame(); !written) return written;

    const auto key = terminal.read_key(key_wait(motion, SteadyClock::now() - last_reload));
    if (!key) return std::unexpected(key.error());
    if (!*key || (*key)->kind != KeyKind::Press) continue;
    if (handle_key(state, **key) == KeyResult::Quit) return {};
    // A theme or motion chosen on the settings screen shows on the very next frame.
    effects.refresh(state.settings.tui.motion, resolve_palette(state.settings.tui.theme));
  }
}

}  // namespace glimra::tui
