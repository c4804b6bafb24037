#!/usr/bin/env bash
# The interactive view left alone in a 120×40 tmux pane, at each motion level: the CPU time it
# uses (utime + stime of /proc/PID/stat, all threads) and the bytes it writes to the terminal
# (tmux pipe-pane), per second over a window after the first frames.
#
#   bench/idle-view.sh [path/to/glimra]      (default: build-bench/glimra)
#   WINDOW=30 sets the seconds measured per level.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
glimra=$(realpath "${1:-build-bench/glimra}")
window=${WINDOW:-30}
source "$here/settings-fixture.sh"

folder=$(mktemp -d)
socket="$folder/tmux.socket"
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$folder"' EXIT
mkdir -p "$folder/home"
ticks_per_second=$(getconf CLK_TCK)

cpu_ticks() {  # utime + stime; the fields after the command name, which is in parentheses
  local fields
  fields=$(sed 's/^.*) //' "/proc/$1/stat")
  awk '{ print $12 + $13 }' <<<"$fields"
}

run_time_ns() {  # time on a CPU of every thread, from the scheduler's statistics
  cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'
}

file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }

echo "== idle interactive view, 120×40, ${window} s per motion level"
echo "   (load average: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '   %-8s %12s %14s %14s\n' motion "CPU (stat)" "CPU (sched)" "bytes/s"
for motion in full reduced off; do
  write_settings "$folder/config.json" "$motion" 500
  output="$folder/terminal-$motion.bin"
  : >"$output"
  tmux -S "$socket" new-session -d -x 120 -y 40 -s glimra \
    "exec env -i HOME=$folder/home PATH=/usr/bin:/bin TERM=xterm-256color COLORTERM=truecolor \
TZ=Europe/Berlin GLIMRA_CONFIG=$folder/config.json $glimra"
  tmux -S "$socket" pipe-pane -O -t glimra "cat >>$output"
  pid=$(tmux -S "$socket" display-message -p -t glimra '#{pane_pid}')
  for _ in $(seq 100); do
    tmux -S "$socket" capture-pane -p -t glimra | grep -q "time at a glance" && break
    sleep 0.1
  done
  sleep 2  # past the first frames and the first reload

  ticks0=$(cpu_ticks "$pid"); ns0=$(run_time_ns "$pid"); bytes0=$(file_size "$output")
  t0=$(date +%s.%N)
  sleep "$window"
  ticks1=$(cpu_ticks "$pid"); ns1=$(run_time_ns "$pid"); bytes1=$(file_size "$output")
  t1=$(date +%s.%N)

  awk -v m="$motion" -v dt="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" \
    -v ticks=$((ticks1 - ticks0)) -v hz="$ticks_per_second" -v ns=$((ns1 - ns0)) \
    -v bytes=$((bytes1 - bytes0)) \
    'BEGIN { printf "   %-8s %11.3f%% %13.3f%% %14.1f\n", m, ticks / hz / dt * 100, ns / 1e9 / dt * 100, bytes / dt }'
  tmux -S "$socket" send-keys -t glimra q
  sleep 0.5
  tmux -S "$socket" kill-server 2>/dev/null || true
done
echo "   budgets: off under 0.2 % of a core and 200 bytes/s; full under 2 % of a core"
