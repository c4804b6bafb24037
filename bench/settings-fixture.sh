# Sourced by the bench scripts: writes a settings file like a long-time user's, with every row,
# a birth date, the sun over Berlin and a full check-in log.

# write_settings FILE MOTION CHECKS — CHECKS check-ins, five minutes apart, up to now.
write_settings() {
  local file=$1 motion=$2 count=$3
  local now i checks=""
  now=$(date +%s)
  for ((i = count; i > 0; i--)); do
    checks+="      {\"timestamp\": $((now - 300 * i)).125, \"source\": \"day\", \"appName\": \"WezTerm\", \"bundleIdentifier\": null}"
    ((i > 1)) && checks+=$',\n'
  done
  cat >"$file" <<JSON
{
  "version": 1,
  "timeZone": "local",
  "day": {"start": "07:00", "end": "23:00"},
  "week": {"startsOn": "monday"},
  "quarter": {"cycle": "calendar"},
  "solar": {"enabled": true, "latitude": 52.52, "longitude": 13.405},
  "life": {"birthDate": "1990-05-17", "country": "Japan", "expectancyYears": 84.0},
  "visible": ["day", "week", "month", "quarter", "year", "life"],
  "macOS": {"accent": "glimra", "precision": 1, "showRemaining": false, "statusItemSource": "week"},
  "tui": {"theme": "glimra", "motion": "$motion"},
  "awareness": {
    "thresholdMinutes": 90,
    "collapsedSources": [],
    "checks": [
$checks
    ]
  }
}
JSON
}

# The calendar tool glimra would find with HOME=$1 and PATH=$2, if any; the measurements are
# for a machine without one.
calendar_tool_present() {
  local home=$1 path=$2 folder
  [[ -e $home/.local/bin/yat || -e /opt/homebrew/bin/yat || -e /usr/local/bin/yat ]] && return 0
  IFS=: read -ra folders <<<"$path"
  for folder in "${folders[@]}"; do [[ -e ${folder:-.}/yat ]] && return 0; done
  return 1
}
