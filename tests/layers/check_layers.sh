#!/bin/bash
# Each folder of the source tree may include only the layers below it. The compiler cannot see
# most of this (every folder of glimra-cli/src shares one include root), so this check reads the
# quoted includes and the few calls that belong to one layer alone. Run with the source folder.
set -u
cd "${1:?usage: check_layers.sh SOURCE_DIR}" || exit 1

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# The quoted includes of the files under $1 whose target does not start with one of the
# remaining arguments (a bare name is a file of the same folder and always allowed).
check_folder() {
  local folder=$1
  shift
  local file target prefix ok
  while IFS= read -r line; do
    file=${line%%:*}
    target=${line#*\"}
    target=${target%\"*}
    [[ $target == */* ]] || continue
    ok=0
    for prefix in "$@"; do
      [[ $target == "$prefix"* ]] && ok=1
    done
    ((ok)) || fail "$file includes \"$target\", which its layer may not use"
  done < <(grep -rHE '^#include "' "$folder" --include='*.h' --include='*.cpp')
}

# The toolkit knows nothing of glimra: its files include each other by bare name only.
check_folder glimra-cli/src/term
check_folder glimra-core glimra/
check_folder glimra-reader glimra/
check_folder glimra-fetch glimra/
check_folder glimra-cli/src/system system/ glimra/
check_folder glimra-cli/src/calendar calendar/ system/ glimra/
check_folder glimra-cli/src/commands commands/ calendar/ system/ glimra/
check_folder glimra-cli/src/tui tui/ term/ calendar/calendar_events.h calendar/event_source.h \
  calendar/open_event.h calendar/calendar_sources.h system/ glimra/

# Screens ask, the loop does: only the event loop talks to the store, the check-in log, the
# calendar tool and the page opener. No screen reads a timestamp back from text.
loop_files='^glimra-cli/src/tui/interactive_view\.(h|cpp)$'
while IFS= read -r line; do
  file=${line%%:*}
  [[ $file =~ $loop_files ]] && continue
  fail "$file: ${line#*:} (only the event loop may do this)"
done < <(grep -rHE '^#include "(glimra/(config_store|check_in|settings_reload)|calendar/(event_source|open_event|calendar_sources))\.h"' \
  glimra-cli/src/tui --include='*.h' --include='*.cpp')
while IFS= read -r line; do
  fail "${line%%:*}: parses a timestamp: ${line#*:}"
done < <(grep -rHE 'parse_rfc3339' glimra-cli/src/tui --include='*.h' --include='*.cpp')

# libcurl stays out of glimra itself (a static program a bar starts every few seconds): only the
# calendar reader fetches addresses.
while IFS= read -r line; do
  fail "${line%%:*}: ${line#*:} (only the calendar reader may use libcurl)"
done < <(grep -rHE '^#include [<"]curl/' glimra-core glimra-cli --include='*.h' --include='*.cpp')

if ((failures > 0)); then
  echo "$failures layer crossing(s)"
  exit 1
fi
