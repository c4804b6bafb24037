#!/usr/bin/env bash
# A cold read by glimra-calendar-reader of one generated .ics file with 10,000 events (a year of
# meetings, one in five of them weekly series in a named zone with an EXDATE and a moved
# instance, each with attendees and a description), over one day: the median wall time of RUNS
# whole runs and the peak resident memory. Budgets: 1 s and 80 MiB.
#
#   bench/calendar-reader.sh [path/to/glimra-calendar-reader]   (default: build-bench/…)
set -euo pipefail

reader=$(realpath "${1:-build-bench/glimra-calendar-reader}")
runs=${RUNS:-10}
events=${EVENTS:-10000}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

awk -v events="$events" 'BEGIN {
  printf "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//glimra bench//EN\r\n"
  for (i = 0; i < events; i++) {
    day = 1 + i % 28; month = 1 + int(i / 28) % 12; hour = 8 + i % 10; minute = (i * 15) % 60
    start = sprintf("2026%02d%02dT%02d%02d00", month, day, hour, minute)
    end = sprintf("2026%02d%02dT%02d%02d00", month, day, hour + 1, minute)
    printf "BEGIN:VEVENT\r\nUID:event-%d@bench.example.com\r\nSUMMARY:Meeting number %d\r\n", i, i
    printf "DESCRIPTION:Agenda\\n1. What happened since the last meeting\\n2. What comes next\\n"
    printf "3. Anything else that the team wants to talk about\r\n"
    printf "LOCATION:Room %d\r\nORGANIZER;CN=Ana:mailto:ana@example.com\r\n", i % 40
    printf "ATTENDEE;PARTSTAT=ACCEPTED;CN=Bo:mailto:bo@example.com\r\n"
    printf "ATTENDEE;PARTSTAT=NEEDS-ACTION;CN=Cy:mailto:cy@example.com\r\n"
    if (i % 5 == 0) {
      printf "DTSTART;TZID=Europe/Berlin:%s\r\nDTEND;TZID=Europe/Berlin:%s\r\n", start, end
      printf "RRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\nEXDATE;TZID=Europe/Berlin:%s\r\n", start
    } else {
      printf "DTSTART:%sZ\r\nDTEND:%sZ\r\n", start, end
    }
    printf "END:VEVENT\r\n"
    if (i % 5 == 0) {
      printf "BEGIN:VEVENT\r\nUID:event-%d@bench.example.com\r\nSUMMARY:Meeting number %d (moved)\r\n", i, i
      printf "RECURRENCE-ID;TZID=Europe/Berlin:20261214T%02d%02d00\r\n", hour, minute
      printf "DTSTART;TZID=Europe/Berlin:20261215T%02d%02d00\r\n", hour, minute
      printf "DTEND;TZID=Europe/Berlin:20261215T%02d%02d00\r\nEND:VEVENT\r\n", hour + 1, minute
    }
  }
  printf "END:VCALENDAR\r\n"
}' >"$folder/big.ics"
printf '{"calendars": [{"path": "%s"}]}\n' "$folder/big.ics" >"$folder/calendars.json"
echo "calendar-reader: $events events, $(($(stat -c %s "$folder/big.ics") / 1024)) KiB"

command=(env -i "HOME=$folder" TZ=Europe/Berlin "$reader" --calendars "$folder/calendars.json"
  --from 2026-12-14T00:00:00+01:00 --to 2026-12-15T00:00:00+01:00)
"${command[@]}" >"$folder/out.json"
listed=$(grep -o '"key":' "$folder/out.json" | wc -l)
for ((run = 0; run < runs; run++)); do
  /usr/bin/time -f '%e %M %U %S' -o "$folder/time.$run" "${command[@]}" >/dev/null
done
median() {  # the median of the numbers on standard input
  sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'
}
wall=$(cat "$folder"/time.* | awk '{ print $1 }' | median)
cpu=$(cat "$folder"/time.* | awk '{ print $3 + $4 }' | median)
peak_mib=$(cat "$folder"/time.* | awk '$2 > peak { peak = $2 } END { printf "%.1f", peak / 1024 }')
echo "calendar-reader: $listed events in the day; median $wall s ($cpu s of CPU)," \
  "peak $peak_mib MiB over $runs runs"
