#!/usr/bin/env bash
# `glimra status --waybar` with calendars configured: a vdir folder of 2,000 items and a 5 MB
# .ics file. First with nothing changed (the kept answer serves: budget 1.3x `date +%s`, the
# median of paired runs, paired-runs.py; the medians of two hyperfine series beside it), then
# right after one vdir item was replaced by rename, as a sync does (the reader runs again: budget
# 50 ms).
#
#   bench/status-with-calendars.sh [path/to/glimra]   (default: build-bench/glimra; the
#                                                      calendar reader beside it)
set -euo pipefail

glimra=$(realpath "${1:-build-bench/glimra}")
runs=${RUNS:-300}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
home=$folder/home
here=$(dirname "$(realpath "$0")")
source "$here/calendar-fixture.sh"

if [[ ! -x "$(dirname "$glimra")/glimra-calendar-reader" ]]; then
  echo "status-with-calendars: no glimra-calendar-reader beside $glimra" >&2
  exit 1
fi

write_calendar_fixture "$home" "$home/.config/glimra/calendars.json"

clean_env=(env -i "HOME=$home" "PATH=/usr/bin:/bin" "TZ=Europe/Berlin")
"${clean_env[@]}" "$glimra" status --waybar >/dev/null  # the first reading, kept from now on

# Replaces one item by rename, as a sync does: the folder's time changes, the kept answer no
# longer serves.
cat >"$folder/replace-item" <<EOF
#!/bin/sh
cp "$home/calendars/work/item-0000.ics" "$home/calendars/work/.item-0000.ics.tmp"
mv "$home/calendars/work/.item-0000.ics.tmp" "$home/calendars/work/item-0000.ics"
EOF
chmod +x "$folder/replace-item"

median_ms() {  # median_ms CSV ROW: the median of the ROW-th command, in milliseconds
  awk -F, -v row="$2" 'NR == row + 1 { printf "%.3f", $4 * 1000 }' "$1"
}

echo "== glimra status --waybar with a 2,000-item vdir and a $(($(stat -c %s "$home/team.ics") / 1024)) KiB .ics"
echo "   (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
csv=$folder/times.csv
"${clean_env[@]}" hyperfine --shell=none --style none --warmup 20 --runs "$runs" \
  --export-csv "$csv" "date +%s" "$glimra status --waybar" >/dev/null 2>"$folder/hyperfine.log"
date_ms=$(median_ms "$csv" 1)
glimra_ms=$(median_ms "$csv" 2)
read -r paired_glimra_ms paired_date_ms paired_ratio < <("${clean_env[@]}" \
  "$here/paired-runs.py" "$runs" "date +%s" -- "$glimra status --waybar")
printf '   nothing changed, paired: %s ms, date %s ms, %s× (budget 1.3×)\n' "$paired_glimra_ms" \
  "$paired_date_ms" "$paired_ratio"
printf '   nothing changed, two series: %s ms, date %s ms, %s×\n' "$glimra_ms" "$date_ms" \
  "$(awk -v g="$glimra_ms" -v d="$date_ms" 'BEGIN { printf "%.2f", g / d }')"

"${clean_env[@]}" hyperfine --shell=none --style none --warmup 3 --runs 30 \
  --prepare "$folder/replace-item" --export-csv "$csv" "$glimra status --waybar" \
  >/dev/null 2>"$folder/hyperfine.log"
printf '   one vdir item replaced: %s ms (budget 50 ms)\n' "$(median_ms "$csv" 1)"

# The reader alone with every source's reading kept: what it costs to start and to read what it
# kept, the floor under the run above.
reader=$(dirname "$glimra")/glimra-calendar-reader
"${clean_env[@]}" hyperfine --shell=none --style none --warmup 3 --runs 30 --export-csv "$csv" \
  "$reader --calendars $home/.config/glimra/calendars.json --from 2026-12-13T00:00:00+01:00 --to 2026-12-16T00:00:00+01:00" \
  >/dev/null 2>"$folder/hyperfine.log"
printf '   the reader alone, every reading kept: %s ms\n' "$(median_ms "$csv" 1)"
