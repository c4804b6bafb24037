#!/usr/bin/env bash
# `glimra status` in its formats against `date +%s`, as whole processes: median wall time
# of each next to date's in the same hyperfine run, and the peak resident memory of each.
# The environment is clean: HOME in a temporary folder, a PATH without the calendar tool, and a
# settings file with every row, the sun and a full check-in log (500, the most glimra keeps).
#
#   bench/status-vs-date.sh [path/to/glimra]      (default: build-bench/glimra)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
glimra=$(realpath "${1:-build-bench/glimra}")
runs=${RUNS:-300}
source "$here/settings-fixture.sh"

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/home"
clean_path=/usr/bin:/bin
if calendar_tool_present "$folder/home" "$clean_path"; then
  echo "status-vs-date: a calendar tool (yat) is installed; these figures include running it" >&2
fi
clean_env=(env -i "HOME=$folder/home" "PATH=$clean_path" "TZ=Europe/Berlin"
  "GLIMRA_CONFIG=$folder/config.json")

median_ms() {  # median_ms CSV ROW — the median of the ROW-th command, in milliseconds
  awk -F, -v row="$2" 'NR == row + 1 { printf "%.3f", $4 * 1000 }' "$1"
}

peak_kib() {  # the largest maximum resident set size over ten runs, in KiB
  local peak=0 kib
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    kib=$("${clean_env[@]}" /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
    ((kib > peak)) && peak=$kib
  done
  echo "$peak"
}

compare_with_date() {  # compare_with_date LABEL ARGUMENTS...
  local label=$1 csv="$folder/times.csv"
  shift
  "${clean_env[@]}" hyperfine --shell=none --style none --warmup 20 --runs "$runs" \
    --export-csv "$csv" "date +%s" "$glimra $*" >/dev/null 2>"$folder/hyperfine.log"
  local date_ms glimra_ms ratio
  date_ms=$(median_ms "$csv" 1)
  glimra_ms=$(median_ms "$csv" 2)
  ratio=$(awk -v g="$glimra_ms" -v d="$date_ms" 'BEGIN { printf "%.2f", g / d }')
  printf '   %-32s %8s ms %7s ms %7s×\n' "$label" "$glimra_ms" "$date_ms" "$ratio"
}

write_settings "$folder/config.json" full 500
echo "== glimra status against date +%s: median wall time, $runs runs each, same run"
echo "   (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '   %-32s %10s %10s %8s\n' command glimra date ratio

for format in "" --json --waybar; do
  compare_with_date "status $format" status $format
done
write_settings "$folder/config.json" full 0
# A template of the kind a tmux status line runs (hyperfine splits the command at spaces).
compare_with_date "status --format {day}|{event}" status --format "{day}|{event}|{week.left}"
compare_with_date "status --waybar, no check-ins" status --waybar
write_settings "$folder/config.json" full 500
echo "   budget: status --waybar (500 check-ins) at most 1.3× date +%s;"
echo "           status --format no slower than status --waybar"

echo "== peak resident memory (largest of ten runs)"
printf '   %-32s %8.1f MiB\n' "date +%s" "$(awk -v k="$(peak_kib date +%s)" 'BEGIN { print k / 1024 }')"
for format in "" --json --waybar; do
  kib=$(peak_kib "$glimra" status $format)
  printf '   %-32s %8.1f MiB\n' "status $format" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')"
done
echo "   budget: status --waybar at most 8 MiB"
