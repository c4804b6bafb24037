# Sourced by the bench scripts: the calendars of a heavy user, a vdir folder of 2,000 items and
# a 5 MB .ics file, named in a calendars.json.

# write_calendar_fixture HOME CALENDARS_JSON — the folder and the file under HOME (named there
# with "~"), and the calendars.json that names them.
write_calendar_fixture() {
  local home=$1 calendars_json=$2
  mkdir -p "$home/calendars/work" "$(dirname "$calendars_json")"
  # The vdir: one event per item over December, as vdirsyncer writes them.
  awk -v folder="$home/calendars/work" 'BEGIN {
    for (i = 0; i < 2000; i++) {
      file = sprintf("%s/item-%04d.ics", folder, i)
      day = 1 + i % 28; hour = 8 + i % 10
      printf "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//glimra bench//EN\r\nBEGIN:VEVENT\r\n" > file
      printf "UID:item-%d@bench.example.com\r\nSUMMARY:Item %d\r\n", i, i > file
      printf "DTSTART;TZID=Europe/Berlin:202612%02dT%02d0000\r\n", day, hour > file
      printf "DTEND;TZID=Europe/Berlin:202612%02dT%02d3000\r\n", day, hour > file
      printf "DESCRIPTION:Notes for item %d\\nSecond line\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", i > file
      close(file)
    }
  }'
  printf 'Work' >"$home/calendars/work/displayname"
  # The file: 10,000 events over the year, each with a description, about 5 MB.
  awk 'BEGIN {
    printf "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//glimra bench//EN\r\n"
    for (i = 0; i < 10000; i++) {
      day = 1 + i % 28; month = 1 + int(i / 28) % 12; hour = i % 24
      printf "BEGIN:VEVENT\r\nUID:event-%d@bench.example.com\r\nSUMMARY:Event number %d\r\n", i, i
      printf "DTSTART:2026%02d%02dT%02d0000Z\r\nDTEND:2026%02d%02dT%02d3000Z\r\n", month, day, hour,
             month, day, hour
      printf "DESCRIPTION:"
      for (j = 0; j < 6; j++) printf "Agenda line %d of the meeting with its notes and links. ", j
      printf "\r\nEND:VEVENT\r\n"
    }
    printf "END:VCALENDAR\r\n"
  }' >"$home/team.ics"
  printf '{"calendars": [{"path": "~/calendars/*"}, {"path": "~/team.ics", "name": "Team"}]}\n' \
    >"$calendars_json"
}
