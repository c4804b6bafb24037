#!/usr/bin/env bash
# The full-screen view of glimra.exe in a console window: Wine inside tmux gives it a real console,
# whose key records (a key-down and a key-up for every key) the view reads:
#   tests/windows/view.sh BUILD_DIR
# Wine's console is no terminal: it keeps a buffer of its own cells, counts the bytes of a
# terminal sequence as characters and breaks them at its line's end, so the frames cannot be read
# from the pane. What the keys do is read from the settings file instead, and the screen switches
# from tmux's alternate-screen flag, which the sequences glimra writes first and last still set.
set -uo pipefail
build=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "$build/view.XXXXXX")
socket=glimra-view-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

failures=0
check() {
  if eval "$2"; then
    echo "ok   $1"
  else
    echo "FAIL $1"
    cat "$config"
    failures=$((failures + 1))
  fi
}
windows_path() { local path; path=$(realpath -m "$1"); echo "Z:${path//\//\\}"; }
tmux_() { tmux -L "$socket" "$@"; }
alternate_screen() { tmux_ display-message -p -t view '#{alternate_on}'; }
# Waits until the command holds, for at most `limit` tenths of a second. Wine is slow to start,
# the first time in a new prefix most of all.
wait_until() {
  local condition=$1 limit=${2:-100}
  for _ in $(seq 1 "$limit"); do
    eval "$condition" && return 0
    sleep 0.1
  done
  return 1
}
# One key at a time, with a pause after it: the console hands over what waits in one read, and
# two typed characters in one read are a paste, not keys.
key() {
  tmux_ send-keys -t view "$@"
  sleep 1
}

config=$work/config.json
# glimra in the pane; when it ends, its exit code. Ctrl+C reaches Wine as SIGINT, which the
# shell must outlive to tell the code.
start_view() {
  printf '%s\n' '{"visible": ["day", "week", "month"], "awareness": {}, "tui": {"motion": "off"}}' \
    >"$config"
  local command
  command=$(printf '%q ' "$source_dir/scripts/wine-run" "$build/wine-prefix" \
    "$build/tests/windows/glimra-launch.exe" -HOME -APPDATA -VISUAL -EDITOR -PATH -TERM_PROGRAM \
    'USERPROFILE=C:\Users\a' "GLIMRA_CONFIG=$(windows_path "$config")" -- \
    "$(windows_path "$build/glimra.exe")")
  tmux_ -f /dev/null new-session -d -s view -x 100 -y 40 \
    "bash -c 'trap : INT; $command; echo exit=\$?; sleep 600'"
  # The set-up writes the switch before the first frame; a moment more for the loop to start.
  wait_until '[[ "$(alternate_screen)" == 1 ]]' 1200 && sleep 2
}
folded() { tr -d ' \n' <"$config" | grep -q "\"collapsedSources\":\[$1\]"; }

start_view
check "the view opens on the alternate screen" '[[ "$(alternate_screen)" == 1 ]]'
check "the check-in is in the file at start" 'grep -q "\"appName\": \"Terminal\"" "$config"'

# Each key comes as a press and a release: were the release to act too, j would go two rows down
# and fold Month, and Enter would fold and unfold again.
key j
key Enter
wait_until 'folded "\"week\""'
check "j and Enter fold the second row once" 'folded "\"week\""'
key k
key Enter
wait_until 'folded "\"day\",\"week\""'
check "k and Enter fold the first row too" 'folded "\"day\",\"week\""'
# h opens the history, where Enter does nothing; h again goes back.
key h
key Enter
key h
key Enter
wait_until 'folded "\"week\""'
check "h goes to the history and back" 'folded "\"week\""'

# On the settings screen Down keys may come many in one read: they do not type.
key e
key $(printf 'Down %.0s' $(seq 1 21))
key Right
wait_until 'grep -q "\"theme\": \"glimra\"" "$config"'
check "the settings screen saves a theme" 'grep -q "\"theme\": \"glimra\"" "$config"'
key Escape

key q
wait_until '[[ "$(tmux_ capture-pane -p -t view)" == *exit=* ]]' 300
check "q ends with status 0" '[[ "$(tmux_ capture-pane -p -t view)" == *exit=0* ]]'
check "q gives the main screen back" '[[ "$(alternate_screen)" == 0 ]]'
tmux_ kill-session -t view

# Under Wine, Ctrl+C is the terminal's SIGINT, which reaches the program as a console control
# event, as Ctrl+Break and closing the window do on Windows: the handler gives the console back
# before the process ends.
start_view
key C-c
wait_until '[[ "$(tmux_ capture-pane -p -t view)" == *exit=* ]]' 600
check "a control event ends the view" '[[ "$(tmux_ capture-pane -p -t view)" == *exit=* ]]'
check "a control event gives the main screen back" '[[ "$(alternate_screen)" == 0 ]]'

[[ $failures -eq 0 ]]
