#!/usr/bin/env bash
# glimra.exe under Wine, driven from outside: tests/windows/end_to_end.sh BUILD_DIR [LINUX_PROGRAM]
# Every run goes through glimra-launch.exe, which sets the Windows environment itself (Wine does
# not take HOME, USERPROFILE, APPDATA or PATH from the Unix side). With the Linux program given,
# status reports are compared with its reports byte for byte, at the same moment in the same zone.
set -uo pipefail
build=$(realpath "$1")
linux_program=${2:-}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
wine_run=("$source_dir/scripts/wine-run" "$build/wine-prefix")
launch=$build/tests/windows/glimra-launch.exe
glimra=$build/glimra.exe
child=$build/tests/windows/glimra-test-child.exe
version=$(sed -n 's/^project(glimra VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
work=$(mktemp -d "$build/end-to-end.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=America/New_York  # Wine's Windows zone; glimra.exe never sees TZ itself

failures=0
# The Windows name of a Unix path, through Wine's Z: drive.
windows_path() { local path; path=$(realpath -m "$1"); echo "Z:${path//\//\\}"; }
# Runs glimra.exe with the settings given (NAME=VALUE) and every other variable glimra reads
# removed; prints standard output, then standard error, then the exit code.
# glimra never fails without saying why. A run that ended with a failure and wrote nothing at all
# is Wine's (it happened once in about a hundred runs of this test, a status report among
# others): it is run once more, and the test says so.
glimra_exe() {
  local settings=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do settings+=("$1"); shift; done
  shift
  local output errors code attempt
  output=$(mktemp "$work/stdout.XXXXXX")
  errors=$(mktemp "$work/stderr.XXXXXX")
  for attempt in 1 2; do
    "${wine_run[@]}" "$launch" -HOME -USERPROFILE -APPDATA -GLIMRA_CONFIG -VISUAL -EDITOR \
      -XDG_CONFIG_HOME -PATH "${settings[@]}" -- "$(windows_path "$glimra")" "$@" \
      >"$output" 2>"$errors"
    code=$?
    [[ $code -ne 0 && ! -s $output && ! -s $errors && $attempt -eq 1 ]] || break
    echo "note: glimra.exe $* ended with $code and wrote nothing; run again" >&2
  done
  cat "$output"
  printf '%s' "--stderr--"
  cat "$errors"
  printf -- '--exit %s\n' "$code"
}
check() {
  if [[ "$2" == "$3" ]]; then
    echo "ok   $1"
  else
    echo "FAIL $1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3")
    failures=$((failures + 1))
  fi
}

check "--version" "glimra $version
--stderr----exit 0" "$(glimra_exe 'USERPROFILE=C:\Users\a' -- --version)"

# Where the settings live: the home directory's AppData/Roaming joined as written, APPDATA when
# set, letters beyond ASCII in any of them, and no home at all.
check "config path from USERPROFILE" 'C:\Users\a\AppData/Roaming\Glimra\config.json
--stderr----exit 0' "$(glimra_exe 'USERPROFILE=C:\Users\a' -- config path)"
check "config path from APPDATA" 'D:\roam\Glimra\config.json
--stderr----exit 0' "$(glimra_exe 'USERPROFILE=C:\Users\a' 'APPDATA=D:\roam' -- config path)"
check "config path with a non-ASCII home" 'C:\Users\Zoë\AppData/Roaming\Glimra\config.json
--stderr----exit 0' "$(glimra_exe 'HOME=C:\Users\Zoë' -- config path)"
check "no home directory" '--stderr--Error: could not determine the home directory
--exit 1' "$(glimra_exe -- config path)"

# Calendars are read directly only by the Linux program's reader: here the commands say so.
check "calendars" '--stderr--Error: reading calendars directly is not part of the Windows build
--exit 1' "$(glimra_exe 'USERPROFILE=C:\Users\a' "APPDATA=$(windows_path "$work/calendars")" -- calendars)"
check "calendars add" '--stderr--Error: reading calendars directly is not part of the Windows build
--exit 1' "$(glimra_exe 'USERPROFILE=C:\Users\a' "APPDATA=$(windows_path "$work/calendars")" -- calendars add team.ics)"
mkdir -p "$work/calendars/Glimra"
echo '{"calendars": []}' >"$work/calendars/Glimra/calendars.json"
check "doctor with calendars.json" "Settings: $(windows_path "$work/calendars")\\Glimra\\config.json
Schema:   version 1
Terminal: unknown
Calendars: $(windows_path "$work/calendars")\\Glimra\\calendars.json (reading calendars directly is not part of the Windows build)
Status:   OK
--stderr----exit 0" "$(glimra_exe 'USERPROFILE=C:\Users\a' "APPDATA=$(windows_path "$work/calendars")" -TERM -- doctor)"

# config edit: the editor's exit code as Windows describes it.
check "config edit with an editor that exits 3" '--stderr--Error: editor exited with exit code: 3
--exit 1' "$(glimra_exe "GLIMRA_CONFIG=$(windows_path "$work/edit/config.json")" \
  "EDITOR=$(windows_path "$child") exit 3" -- config edit)"

# config edit with a batch file that PATH holds, named without its extension, as an EDITOR of
# `code` names code.cmd: it hands its arguments on to the stand-in program, whose record shows
# that the settings path, in a folder with a space and a `&`, arrived as one argument.
mkdir -p "$work/editor" "$work/edit & go"
cp "$child" "$work/editor/glimra-test-child.exe"
printf '@"%%~dp0glimra-test-child.exe" arguments %%* >"%%~dp0arguments.txt"\r\n@exit /b 3\r\n' \
  >"$work/editor/stand-in.cmd"
check "config edit with a .cmd editor found on PATH" '--stderr--Error: editor exited with exit code: 3
--exit 1' "$(glimra_exe "GLIMRA_CONFIG=$(windows_path "$work/edit & go/config.json")" \
  "PATH=$(windows_path "$work/editor")" "EDITOR=stand-in --wait" -- config edit)"
check "the .cmd editor's arguments" "--wait
$(windows_path "$work/edit & go/config.json")" "$(cat "$work/editor/arguments.txt")"

# The calendar tool: yat.exe in the second PATH entry, a quoted one with a semicolon; the first
# entry, quoted with a space, has none.
mkdir -p "$work/not here" "$work/tools;x"
cp "$child" "$work/tools;x/yat.exe"
events='{"data": [{"id": 7, "title": "Standup", "starts_at": "2026-03-09T13:00:00Z", "ends_at": "2026-03-09T14:00:00Z"}]}'
tool_path="\"$(windows_path "$work/not here")\";\"$(windows_path "$work/tools;x")\""
waybar=$(glimra_exe "GLIMRA_CONFIG=$(windows_path "$work/tool/config.json")" "PATH=$tool_path" \
  "GLIMRA_TEST_EVENTS=$events" -- status --waybar --at 2026-03-09T09:30)
if [[ "$waybar" == *'Standup: 50.0%'* ]]; then echo "ok   yat.exe on a quoted PATH"; else
  echo "FAIL yat.exe on a quoted PATH: $waybar"; failures=$((failures + 1)); fi

# Two writers against each other: each `config set` reads, changes one key and saves against
# what it read; neither loses the other's changes.
shared="GLIMRA_CONFIG=$(windows_path "$work/shared/config.json")"
for year in 50 51 52 53 54 55; do
  glimra_exe "$shared" -- config set life.expectancyYears "$year" >/dev/null
done &
for minute in 00 01 02 03 04 05; do
  glimra_exe "$shared" -- config set day.start "06:$minute" >/dev/null
done
wait
shown=$(glimra_exe "$shared" -- config show)
if [[ "$shown" == *'"expectancyYears": 55.0'* && "$shown" == *'"start": "06:05"'* ]]; then
  echo "ok   two config set loops lose nothing"
else
  echo "FAIL two config set loops lose nothing: $shown"; failures=$((failures + 1))
fi

# Every one-shot report equals the Linux program's at the same moment in the same zone: a
# moment in the skipped hour, one in the repeated hour and an ordinary one.
if [[ -n "$linux_program" ]]; then
  for moment in 2026-03-08T02:30 2026-11-01T01:30 2026-06-15T12:00; do
    for format in "" --json --waybar "--format {day.pct} {week} {time} {date}"; do
      read -ra format_words <<<"$format"
      [[ "$format" == --format* ]] && format_words=(--format "${format#--format }")
      expected=$(env -i TZ=America/New_York HOME="$work/linux" PATH=/nonexistent \
        GLIMRA_CONFIG="$work/linux/config.json" "$linux_program" status "${format_words[@]}" \
        --at "$moment" 2>"$work/linux-stderr"
        code=$?
        printf -- '--stderr--'
        cat "$work/linux-stderr"
        printf -- '--exit %s' "$code")
      actual=$(glimra_exe "GLIMRA_CONFIG=$(windows_path "$work/windows/config.json")" -- \
        status "${format_words[@]}" --at "$moment")
      check "status ${format:-text} at $moment equals Linux" "$expected" "${actual%$'\n'}"
    done
  done
fi

[[ $failures -eq 0 ]]
