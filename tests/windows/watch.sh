#!/usr/bin/env bash
# glimra.exe's live status under Wine, read through a pipe as a status bar reads it:
# tests/windows/watch.sh BUILD_DIR
# The first line comes at once, a change of the settings file brings a new one, and the watch
# ends when its reader goes away, leaving no process behind. Waits are generous; nothing here
# measures how fast.
set -uo pipefail
build=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=("$source_dir/scripts/wine-run" "$build/wine-prefix")
launch=$build/tests/windows/glimra-launch.exe
glimra=$build/glimra.exe
read_lines=$build/tests/windows/glimra-read-lines.exe
work=$(mktemp -d "$build/watch.XXXXXX")
watch_pid=
# Wine's processes of this test: every glimra.exe here names the settings file in $work.
ours() { pgrep -f "${settings_arg//\\/\\\\}"; }
cleanup() {
  exec 3<&- 2>/dev/null
  [[ -n "$watch_pid" ]] && kill "$watch_pid" 2>/dev/null
  for pid in $(ours); do kill "$pid"; done
  rm -rf "$work"
}
trap cleanup EXIT
export TZ=America/New_York  # Wine's Windows zone

failures=0
pass() { echo "ok   $1"; }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }
windows_path() { local path; path=$(realpath -m "$1"); echo "Z:${path//\//\\}"; }
settings=$work/Glimra/config.json
settings_arg=$(windows_path "$settings")
environment=(-HOME -APPDATA -VISUAL -EDITOR -XDG_CONFIG_HOME -PATH 'USERPROFILE=C:\Users\a')
glimra_exe() {
  "${wine_run[@]}" "$launch" "${environment[@]}" -- "$(windows_path "$glimra")" \
    --config "$settings_arg" "$@"
}

# Starts glimra.exe with the arguments given behind glimra-read-lines.exe, which reads COUNT
# lines from it through an anonymous pipe, as a Windows status bar does, and then closes the
# pipe; this script reads the copied lines on descriptor 3: start_watch COUNT ARGUMENTS...
start_watch() {
  rm -f "$work/stream"
  mkfifo "$work/stream"
  "${wine_run[@]}" "$launch" "${environment[@]}" -- "$(windows_path "$read_lines")" "$1" \
    "$(windows_path "$glimra")" --config "$settings_arg" "${@:2}" >"$work/stream" 2>"$work/errors" &
  watch_pid=$!
  exec 3<"$work/stream"
}
# The next line of the stream into $line; false when none came within a minute (Wine's first
# start in a fresh prefix takes a while).
next_line() { IFS= read -r -t 60 line <&3; }
# After the reader has closed the pipe: its last line says whether glimra.exe ended by itself,
# and no glimra.exe of this test's is left in the Linux process table.
ended_and_gone() {
  next_line && [[ "$line" == "ended with exit code 0" ]] || return 1
  exec 3<&-
  wait "$watch_pid"
  watch_pid=
  for _ in $(seq 1 100); do
    ours >/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# The Waybar watch: the first line at once, in the form of a one-shot line.
start_watch 3 status --waybar --watch
if next_line && [[ "$line" == '{"class":'*'"text":"'* ]]; then
  pass "the Waybar watch's first line"
else
  fail "the Waybar watch's first line: '${line:-}' $(cat "$work/errors")"
fi

# A second glimra.exe changes the settings; the watch shows it. No row visible gives the error
# line, and a file renamed into place, as editors save, brings a row back.
glimra_exe config set visible "" >/dev/null
if next_line && [[ "$line" == *'"tooltip":"the selected Waybar source is not visible"}' ]]; then
  pass "config set from another glimra.exe shows in the watch"
else
  fail "config set from another glimra.exe shows in the watch: '${line:-}'"
fi
sed 's/"visible": \[\]/"visible": ["year"]/' "$settings" >"$work/Glimra/.config.json.new"
mv "$work/Glimra/.config.json.new" "$settings"
if next_line && [[ "$line" == '{"class":'*'"tooltip":"Year '* ]]; then
  pass "a settings file renamed into place shows in the watch"
else
  fail "a settings file renamed into place shows in the watch: '${line:-}'"
fi

if ended_and_gone; then
  pass "the Waybar watch ends when its reader goes away and leaves no process"
else
  fail "the Waybar watch ends when its reader goes away and leaves no process: '${line:-}'"
  ours | paste -sd, | xargs -r ps -o pid,args -p
fi

# A line that stays the same for days (the year's whole percentage): the watch is idle when its
# reader goes away, and must notice without a write failing.
start_watch 1 status --format "{year}" --watch
if next_line && [[ "$line" == *% ]] && ended_and_gone; then
  pass "an idle watch ends when its reader goes away"
else
  fail "an idle watch ends when its reader goes away: '${line:-}'"
fi

# The i3bar protocol opens with its header and the endless array; the first update follows.
start_watch 3 status --i3bar
header=
next_line && header=$line
next_line && header+=$'\n'$line
if [[ "$header" == $'{"version":1}\n[' ]] && next_line && [[ "$line" == '[{'*'}]' ]]; then
  pass "the i3bar stream opens with the protocol's header"
else
  fail "the i3bar stream opens with the protocol's header: '$header' '${line:-}'"
fi
if ended_and_gone; then pass "the i3bar watch ends when its reader goes away"; else
  fail "the i3bar watch ends when its reader goes away: '${line:-}'"; fi

[[ $failures -eq 0 ]]
