#!/usr/bin/env bash
# The full-screen view of glimra.exe in a console window: Wine inside tmux gives it a real console,
# whose key records (a key-down and a key-up for every key) the view reads:
#   tests/windows/view.sh BUILD_DIR
# Wine's console is no terminal: it keeps a buffer of its own cells, counts the bytes of a
# terminal sequence as characters and breaks them at its line's end, so the frames cannot be read
# from its pane. What the keys do is read from the settings file, the screen switches from tmux's
# alternate-screen flag, which the sequences glimra writes first and last still set, and the
# frames from the view's screen recording: the bytes it wrote to the console, which Windows'
# consoles interpret as any terminal does, played back in a tmux pane of the console's size.
set -uo pipefail
export LC_ALL=C.UTF-8  # ${#line} counts characters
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
recording=$work/screen
resize_request=$work/size
exit_code_file=$work/exit-code

# What a terminal of COLUMNS x ROWS shows after the recording is played back in it. With OFFSET
# NEW_COLUMNS NEW_ROWS, the terminal takes the new size after the first OFFSET bytes, as a window
# resized at that moment does.
replayed_screen() {
  local columns=$1 rows=$2 offset=${3:-} played=$work/played
  local recording_q play
  recording_q=$(printf %q "$recording")
  play="cat $recording_q"
  if [[ -n $offset ]]; then
    play="head -c $offset $recording_q; tmux -L $socket resize-window -t replay -x $4 -y $5;"
    play+=" tail -c +$((offset + 1)) $recording_q"
  fi
  tmux_ kill-session -t replay 2>/dev/null
  rm -f "$played"
  tmux_ new-session -d -s replay -x "$columns" -y "$rows" \
    "$play; touch $(printf %q "$played"); sleep 600"
  wait_until '[[ -e $played ]]' 50
  tmux_ capture-pane -p -t replay
}
# Whether the screen on standard input is one whole frame of COLUMNS x ROWS: the border's corners
# in the corners, its sides at the first and last column of every row between.
frame_fits() {
  local columns=$1 rows=$2 line number=0 fits=0
  while IFS= read -r line; do
    number=$((number + 1))
    if ((number == 1)); then
      [[ $line == "┌ time at a glance "* ]] || fits=1
    elif ((number == rows)); then
      [[ $line == "└"*"┘" ]] || fits=1
    else
      [[ $line == "│"*"│" ]] || fits=1
    fi
    ((${#line} == columns)) || fits=1
  done
  ((number == rows && fits == 0))
}
# Whether the screen played back at COLUMNS x ROWS shows TEXT.
screen_shows() { replayed_screen "$1" "$2" | grep -qF -- "$3"; }
# glimra in the pane; when it ends, its exit code goes to a file: Wine's console may still redraw
# the pane after the program has ended, over what the shell prints there. Ctrl+C reaches Wine as
# SIGINT, which the shell must outlive to tell the code.
start_view() {
  rm -f "$exit_code_file"
  printf '%s\n' '{"visible": ["day", "week", "month"], "awareness": {}, "tui": {"motion": "off"}}' \
    >"$config"
  local command
  command=$(printf '%q ' "$source_dir/scripts/wine-run" "$build/wine-prefix" \
    "$build/tests/windows/glimra-launch.exe" --resize-from "$(windows_path "$resize_request")" \
    -HOME -APPDATA -VISUAL -EDITOR -PATH -TERM_PROGRAM 'USERPROFILE=C:\Users\a' \
    "GLIMRA_CONFIG=$(windows_path "$config")" \
    "GLIMRA_SCREEN_RECORDING=$(windows_path "$recording")" -- \
    "$(windows_path "$build/glimra.exe")")
  tmux_ -f /dev/null new-session -d -s view -x 100 -y 40 \
    "bash -c 'trap : INT; $command; echo \$? >$(printf %q "$exit_code_file"); sleep 600'"
  # The set-up writes the switch before the first frame; a moment more for the loop to start.
  wait_until '[[ "$(alternate_screen)" == 1 ]]' 1200 && sleep 2
}
folded() { tr -d ' \n' <"$config" | grep -q "\"collapsedSources\":\[$1\]"; }

start_view
check "the view opens on the alternate screen" '[[ "$(alternate_screen)" == 1 ]]'
check "the check-in is in the file at start" 'grep -q "\"appName\": \"Terminal\"" "$config"'
first_screen=$(replayed_screen 100 40)
check "the view draws a whole frame in the console's size" 'frame_fits 100 40 <<<"$first_screen"'
check "the frame shows the rows and the keys" \
  'grep -q "^│ ▶ ▾ Day .*│$" <<<"$first_screen" && [[ $first_screen == *"Enter fold"* ]]'

# Each key comes as a press and a release: were the release to act too, j would go two rows down
# and fold Month, and Enter would fold and unfold again.
key j
key Enter
wait_until 'folded "\"week\""'
check "j and Enter fold the second row once" 'folded "\"week\""'
wait_until 'screen_shows 100 40 "▸ Week"'
check "the folded row shows folded" 'screen_shows 100 40 "▸ Week"'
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
wait_until 'screen_shows 100 40 "Glimra settings"'
check "e shows the settings screen" 'screen_shows 100 40 "Glimra settings"'
key $(printf 'Down %.0s' $(seq 1 21))
key Right
wait_until 'grep -q "\"theme\": \"glimra\"" "$config"'
check "the settings screen saves a theme" 'grep -q "\"theme\": \"glimra\"" "$config"'
# No variable says so, but a console that takes terminal sequences takes the theme's 24-bit
# colours.
wait_until 'grep -qa "38;2;[0-9]*;[0-9]*;[0-9]*m" "$recording"'
check "the view draws in 24-bit colour" 'grep -qa "38;2;[0-9]*;[0-9]*;[0-9]*m" "$recording"'
key Escape

# The console becomes 80 x 24, as a window dragged smaller does: the next frame fills the new size
# whole, and nothing of the larger frames is left on the screen.
wait_until 'screen_shows 100 40 "Enter fold"'
resized_at=$(stat -c %s "$recording")
echo "80 24" >"$resize_request"
resized_screen() { replayed_screen 100 40 "$resized_at" 80 24; }
wait_until '[[ ! -e $resize_request ]] && resized_screen | frame_fits 80 24'
check "a resize redraws the view at the new size" 'resized_screen | frame_fits 80 24'
check "the resized view still shows the rows" 'resized_screen | grep -q "^│ ▶ ▾ Day .*│$"'

key q
wait_until '[[ -s $exit_code_file ]]' 300
check "q ends with status 0" '[[ "$(cat "$exit_code_file")" == 0 ]]'
check "q gives the main screen back" '[[ "$(alternate_screen)" == 0 ]]'
tmux_ kill-session -t view

# Under Wine, Ctrl+C is the terminal's SIGINT, which reaches the program as a console control
# event, as Ctrl+Break and closing the window do on Windows: the handler gives the console back
# before the process ends.
start_view
key C-c
wait_until '[[ -s $exit_code_file ]]' 600
check "a control event ends the view" '[[ -s $exit_code_file ]]'
check "a control event gives the main screen back" '[[ "$(alternate_screen)" == 0 ]]'

[[ $failures -eq 0 ]]
