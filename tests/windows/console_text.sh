#!/usr/bin/env bash
# glimra.exe writing to a console window: under Wine inside tmux, which gives it a real console,
# the report must read as the text it is ("·", not the "┬╖" a console shows for UTF-8 bytes
# taken in its own code page): tests/windows/console_text.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "$build/console-text.XXXXXX")
socket=glimra-console-text-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

windows_path() { local path; path=$(realpath -m "$1"); echo "Z:${path//\//\\}"; }
# A settings file that does not exist yet: status makes it with the defaults.
# The run ends by writing a marker file, so the test knows when the screen is complete.
command=$(printf '%q ' "$source_dir/scripts/wine-run" "$build/wine-prefix" \
  "$build/tests/windows/glimra-launch.exe" -HOME -APPDATA -VISUAL -EDITOR -PATH \
  'USERPROFILE=C:\Users\a' "GLIMRA_CONFIG=$(windows_path "$work/config.json")" -- \
  "$(windows_path "$build/glimra.exe")" status --at 2026-12-15T09:00)
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 12 \
  "env TZ=Europe/Berlin LC_ALL=C.UTF-8 $command; touch $work/done; sleep 60"
for _ in $(seq 1 600); do [[ -e "$work/done" ]] && break; sleep 0.1; done
screen=$(tmux -L "$socket" capture-pane -p)
if [[ "$screen" == *"Glimra · Tuesday, Dec 15 · 09:00"* ]]; then
  echo "ok   the report reads as its text in a console"
  exit 0
fi
echo "FAIL the console shows:"
printf '%s\n' "$screen"
exit 1
