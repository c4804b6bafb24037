#!/usr/bin/env bash
# The shell completions load without a word on standard error and offer, in bash, zsh and fish
# alike, the commands, the config subcommands, every `config set` key with its fixed values and
# files after --config, wherever --config stands.
#
#   completion_test.sh bash|zsh|fish COMPLETIONS_FOLDER
#
# Each shell is asked for the completions at the end of the same command lines, and the answers
# are compared with one table. Exits with 77 (skipped) when the shell is not installed.
set -euo pipefail

shell=$1
completions=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v "$shell" >/dev/null; then
  echo "$shell is not installed; scripts/install-deps installs it"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
# A folder with one file, for the completion of --config.
mkdir "$work/cwd"
touch "$work/cwd/settings.json"

# Command line, then the expected completions separated by spaces ("" for none). A value with a
# space is written with %20 here.
cases=(
  'glimra |calendars config doctor join status'
  'glimra st|status'
  'glimra -|--config --help --version -V -h'
  'glimra status |--at --format --i3bar --json --waybar --watch'
  'glimra status -|--at --config --format --i3bar --json --waybar --watch'
  'glimra status --w|--watch --waybar'
  'glimra status --waybar |--at --watch'
  'glimra status --watch |--format --i3bar --waybar'
  'glimra status --format |'
  'glimra status --watch --format |'
  'glimra status --format {day} |--at --watch'
  'glimra status --format {day} --watch |'
  'glimra status --i3bar |--watch'
  'glimra status --i3bar --watch |'
  'glimra status --watch --i3bar |'
  'glimra status --i3bar -|--config --watch'
  'glimra status --waybar --watch |'
  'glimra status --json --watch |'
  'glimra status --json |--at'
  'glimra status --json -|--at --config'
  'glimra status --at |'
  'glimra status --waybar --at 14:30 |'
  'glimra doctor -|--config'
  'glimra join -|--config'
  'glimra config |edit path set show'
  'glimra calendars |--at --json add remove'
  'glimra calendars --json |--at'
  'glimra calendars --at 14:30 |--json'
  'glimra calendars add |settings.json'
  'glimra calendars add team.ics |--name'
  'glimra calendars add team.ics --name |'
  'glimra config set |awareness.thresholdMinutes day.end day.start life.birthDate life.country
     life.expectancyYears macOS.accent macOS.precision macOS.showRemaining macOS.statusItemSource
     quarter.cycle solar.enabled solar.latitude solar.location solar.longitude tui.motion tui.theme
     visible
     week.startsOn'
  'glimra config set week.startsOn |monday sunday'
  'glimra config set quarter.cycle |calendar japanFiscal'
  'glimra config set solar.enabled |false off on true'
  'glimra config set macOS.showRemaining |false off on true'
  'glimra config set solar.latitude |null'
  'glimra config set solar.longitude |null'
  'glimra config set solar.location |off'
  'glimra config set life.birthDate |null'
  'glimra config set life.country |Australia Canada France Germany Italy Japan Spain Switzerland
     United%20Kingdom United%20States'
  'glimra config set life.country Uni|United%20Kingdom United%20States'
  'glimra config set macOS.accent |blue glimra green monochrome orange purple system'
  'glimra config set macOS.precision |0 1 2 3'
  'glimra config set macOS.statusItemSource |day life month quarter week year'
  'glimra config set tui.theme |auto catppuccin color glimra gruvbox monochrome tokyoNight'
  'glimra config set tui.theme g|glimra gruvbox'
  'glimra config set tui.motion |full off reduced'
  'glimra config set day.start |'
  'glimra config set day.end |'
  'glimra config set life.expectancyYears |'
  'glimra config set awareness.thresholdMinutes |'
  'glimra config set visible |day life month quarter week year'
  'glimra config set visible day,week,|life month quarter year'
  'glimra config set visible year,d|day'
  'glimra config set tui.theme auto |'
  'glimra --config settings.json config set tui.m|tui.motion'
  'glimra config --config settings.json set tui.motion |full off reduced'
  'glimra config set --config settings.json macOS.precision |0 1 2 3'
  'glimra --config sett|settings.json'
  'glimra status --config |settings.json'
)

# Prints "== LINE" and then the completions, one a line, for every line on standard input.
# Anything the shell writes to standard error while loading or completing goes to $work/stderr.
complete_in_bash() {
  bash --norc --noprofile -c '
    source "$1" || exit 1
    complete -p glimra >/dev/null || exit 1
    while IFS= read -r line; do
      echo "== $line"
      read -r -a COMP_WORDS <<<"$line"
      [[ $line == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE=$line
      COMP_POINT=${#line}
      COMPREPLY=()
      _glimra glimra "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s\n" "${COMPREPLY[@]}"
    done' bash "$completions/glimra.bash" 2>"$work/stderr"
}

complete_in_zsh() {
  # compinit finds the file through fpath and binds it to glimra; loading it parses it. Errors in
  # the pseudo-terminal below would not reach standard error, so this comes first.
  zsh -f -c '
    fpath=("$1" $fpath)
    autoload -Uz compinit && compinit -u -D
    [[ $_comps[glimra] == _glimra ]] || exit 1
    autoload -Uz +X _glimra' zsh "$completions" 2>"$work/stderr" || return
  zsh -f "$here/zsh_complete.zsh" "$completions" 2>>"$work/stderr"
}

complete_in_fish() {
  HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
    fish --no-config -c '
      source $argv[1]; or exit 1
      while read -l line
        echo "== $line"
        complete -C"$line"
      end' "$completions/glimra.fish" 2>"$work/stderr"
}

# One completion as the user would read it: unescaped, without a fish description, and for the
# comma list of `visible` only its last period (zsh completes the pieces of a list alone).
normalise() {
  local completion
  while IFS= read -r completion; do
    completion=${completion%%$'\t'*}
    completion=${completion//\\ / }
    completion=${completion##*,}
    completion=${completion// /%20}
    if [[ -n $completion ]]; then printf "%s\n" "$completion"; fi
  done | sort -u | tr '\n' ' ' | sed 's/ $//'
}

lines=()
for case in "${cases[@]}"; do lines+=("${case%%|*}"); done

cd "$work/cwd"
printf '%s\n' "${lines[@]}" | "complete_in_$shell" >"$work/answers" || {
  echo "FAIL: $shell could not load the completion file"
  cat "$work/stderr"
  exit 1
}

failures=0
if [[ -s $work/stderr ]]; then
  echo "FAIL: $shell wrote to standard error:"
  cat "$work/stderr"
  failures=$((failures + 1))
fi

for case in "${cases[@]}"; do
  line=${case%%|*}
  expected=$(tr -s ' \n' '\n\n' <<<"${case#*|}" | sed '/^$/d' | sort -u | tr '\n' ' ' |
    sed 's/ $//')
  actual=$(awk -v header="== $line" '
    $0 == header { inside = 1; next }
    /^== / { inside = 0 }
    inside' "$work/answers" | normalise)
  if [[ $actual != "$expected" ]]; then
    echo "FAIL: $shell completes '$line'"
    echo "  expected: $expected"
    echo "  actual:   $actual"
    failures=$((failures + 1))
  fi
done

echo "$shell: $((${#cases[@]} - failures)) of ${#cases[@]} command lines complete as expected"
((failures == 0))
