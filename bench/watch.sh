#!/usr/bin/env bash
# status --waybar --watch measured from outside, with the default settings and a log of 500
# check-ins, on a machine without the calendar tool:
#
#   bench/watch.sh idle [glimra]     CPU time (scheduler statistics of every thread, and utime +
#                                    stime, which keep the calendar workers' too) and resident
#                                    memory of a watch left alone for WINDOW seconds (600)
#   bench/watch.sh growth [glimra]   resident memory after 1,000 and after UPDATES (10,000)
#                                    lines, under faketime at 2000x with a waking day of 23 h 59 m
#   bench/watch.sh latency [glimra]  for LATENCY_WINDOW seconds (1800), `status --waybar` every
#                                    quarter second beside the watch: how long after the
#                                    one-shot first printed a line the watch wrote it
#
# CALENDARS=1 adds calendars.json with a 2,000-item vdir and a 5 MB .ics (calendar-fixture.sh);
# idle then also says what the reader's cold reading costs, which the watch pays once a day
# when the window moves on.
#
# glimra defaults to build-bench/glimra. FORMAT picks the watching form: waybar (the default),
# template (`--format` with TEMPLATE, default "{day} {week.pct} {event} {event.left}") or i3bar;
# latency compares the template with its own one-shot, and has no one-shot to compare i3bar with.
set -euo pipefail

mode=${1:?usage: watch.sh idle|growth|latency [glimra]}
glimra=$(realpath "${2:-build-bench/glimra}")
# faketime (growth) reaches only a program with the C library shared: the static program's twin,
# `ninja -C build-bench glimra-dynamic`.
preloadable=$(dirname "$glimra")/glimra-dynamic
[[ -x $preloadable ]] || preloadable=$glimra
folder=$(mktemp -d)
watch_pid=""
trap '[[ -n $watch_pid ]] && kill "$watch_pid" 2>/dev/null; rm -rf "$folder"' EXIT
mkdir -p "$folder/home"
export HOME="$folder/home" GLIMRA_CONFIG="$folder/config.json" PATH=/usr/bin:/bin

# The default file as glimra creates it, then 500 check-ins five minutes apart.
"$glimra" status >/dev/null
now=$(date +%s)
checks=""
for ((i = 500; i > 0; i--)); do
  checks+="{\"timestamp\": $((now - 300 * i)).125, \"source\": \"day\", \"appName\": \"WezTerm\", \"bundleIdentifier\": null}"
  ((i > 1)) && checks+=","
done
sed -i "s/\"checks\": \[\]/\"checks\": [$checks]/" "$GLIMRA_CONFIG"
grep -q WezTerm "$GLIMRA_CONFIG" || { echo "no check-ins in the settings file" >&2; exit 1; }

if [[ ${CALENDARS:-0} == 1 ]]; then
  source "$(dirname "$(realpath "$0")")/calendar-fixture.sh"
  write_calendar_fixture "$HOME" "$folder/calendars.json"
  reader=$(dirname "$glimra")/glimra-calendar-reader
  [[ -x $reader ]] || { echo "CALENDARS=1: no glimra-calendar-reader beside $glimra" >&2; exit 1; }
  # The day's window read cold, as the watch's worker reads it when the day changes.
  TIMEFORMAT='the reader reading every calendar cold: %U s user + %S s system'
  time "$glimra" status --waybar >/dev/null
fi

template=${TEMPLATE:-"{day} {week.pct} {event} {event.left}"}
case ${FORMAT:-waybar} in
  waybar) watch_args=(--waybar --watch) one_shot_args=(--waybar) ;;
  template) watch_args=(--format "$template" --watch) one_shot_args=(--format "$template") ;;
  i3bar) watch_args=(--i3bar) one_shot_args=() ;;
  *) echo "FORMAT is waybar, template or i3bar" >&2; exit 2 ;;
esac

run_time_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
memory() { awk '/VmRSS|VmHWM/ { printf "%s %s kB  ", $1, $2 }' "/proc/$1/status"; echo; }

case $mode in
  idle)
    window=${WINDOW:-600}
    "$glimra" status "${watch_args[@]}" >"$folder/lines" &
    watch_pid=$!
    sleep 2
    start_ns=$(run_time_ns "$watch_pid")
    start_ticks=$(cpu_ticks "$watch_pid")
    sleep "$window"
    end_ns=$(run_time_ns "$watch_pid")
    end_ticks=$(cpu_ticks "$watch_pid")
    ticks_per_second=$(getconf CLK_TCK)
    awk -v ns=$((end_ns - start_ns)) -v ticks=$((end_ticks - start_ticks)) -v hz="$ticks_per_second" \
      -v window="$window" -v lines="$(wc -l <"$folder/lines")" 'BEGIN {
        printf "%d s left alone, %d lines: schedstat %.3f ms (%.3f s a day); utime+stime %.2f s\n",
          window, lines, ns / 1e6, ns / 1e9 * 86400 / window, ticks / hz
      }'
    memory "$watch_pid"
    ;;
  growth)
    updates=${UPDATES:-10000}
    sed -i 's/"start": "08:00"/"start": "00:00"/; s/"end": "23:00"/"end": "23:59"/' "$GLIMRA_CONFIG"
    : >"$folder/lines"
    LD_PRELOAD='/usr/$LIB/faketime/libfaketimeMT.so.1' FAKETIME="@2025-01-06 00:30:00 x2000" \
      "$preloadable" status "${watch_args[@]}" >"$folder/lines" &
    watch_pid=$!
    for target in 1000 "$updates"; do
      while (($(wc -l <"$folder/lines") < target)); do sleep 0.2; done
      echo -n "after $(wc -l <"$folder/lines") lines: "
      memory "$watch_pid"
    done
    ;;
  latency)
    window=${LATENCY_WINDOW:-1800}
    ((${#one_shot_args[@]} > 0)) || { echo "latency: no one-shot form to compare with" >&2; exit 2; }
    # Each line of the watch with the moment it arrived, and each one-shot line with its moment.
    "$glimra" status "${watch_args[@]}" | while IFS= read -r line; do
      printf '%s\t%s\n' "$(date +%s.%N)" "$line"
    done >"$folder/watched" &
    watch_pid=$(pgrep -n -f "$glimra status ${watch_args[0]}")
    end=$(($(date +%s) + window))
    while (($(date +%s) < end)); do
      line=$("$glimra" status "${one_shot_args[@]}")
      printf '%s\t%s\n' "$(date +%s.%N)" "$line" >>"$folder/sampled"
      sleep 0.25
    done
    memory "$watch_pid"
    # For each line the one-shot printed, first sighting against the watch's first write of it.
    awk -F'\t' '
      FILENAME == ARGV[1] { if (!($2 in written)) written[$2] = $1; next }
      !($2 in seen) { seen[$2] = $1; order[++n] = $2 }
      END {
        worst = -1e9; missing = 0
        for (i = 2; i <= n; i++) {  # the first line was there before sampling began
          if (!(order[i] in written)) { missing++; continue }
          lag = written[order[i]] - seen[order[i]]
          if (lag > worst) worst = lag
        }
        printf "%d changes seen by the one-shot, %d never written by the watch; ", n - 1, missing
        printf "latest write after the one-shot first saw a line: %+.3f s\n", worst
        printf "(the change itself came at most 0.25 s plus one run before that sighting)\n"
      }' "$folder/watched" "$folder/sampled"
    ;;
esac
