# bash completion for glimra                                 -*- shell-script -*-
#
# The grammar is small: a command of one to four words, with `--config PATH` allowed anywhere.
# The pairs are set aside first, so that the position inside the command decides what to offer.

_glimra_config_keys=(
  day.start day.end week.startsOn quarter.cycle solar.enabled solar.location solar.latitude
  solar.longitude life.birthDate life.country life.expectancyYears visible macOS.accent
  macOS.precision macOS.showRemaining macOS.statusItemSource tui.theme tui.motion
  awareness.thresholdMinutes
)

_glimra_periods=(day week month quarter year life)

# The fixed values of a `config set` key, one a line; nothing for keys that take free text.
_glimra_config_values() {
  case $1 in
    week.startsOn) printf '%s\n' monday sunday ;;
    quarter.cycle) printf '%s\n' calendar japanFiscal ;;
    solar.enabled | macOS.showRemaining) printf '%s\n' true false on off ;;
    solar.latitude | solar.longitude | life.birthDate) printf '%s\n' null ;;
    solar.location) printf '%s\n' off ;;
    life.country)
      printf '%s\n' Australia Canada France Germany Italy Japan Spain Switzerland \
        'United Kingdom' 'United States'
      ;;
    macOS.accent) printf '%s\n' glimra system orange blue green purple monochrome ;;
    macOS.precision) printf '%s\n' 0 1 2 3 ;;
    macOS.statusItemSource) printf '%s\n' "${_glimra_periods[@]}" ;;
    tui.theme) printf '%s\n' auto glimra color catppuccin tokyoNight gruvbox monochrome ;;
    tui.motion) printf '%s\n' full reduced off ;;
  esac
}

# `visible` takes a comma-separated list: complete the last piece with the periods not yet named.
_glimra_complete_periods() {
  local cur=$1 named="" period
  [[ $cur == *,* ]] && named=${cur%,*},
  local -a unused=()
  for period in "${_glimra_periods[@]}"; do
    [[ ,$named == *,$period,* ]] || unused+=("$named$period")
  done
  mapfile -t COMPREPLY < <(compgen -W "${unused[*]}" -- "$cur")
  # A comma may follow, so no space after the period.
  compopt -o nospace 2>/dev/null
}

_glimra_complete_values() {
  local key=$1 cur=$2 value
  if [[ $key == visible ]]; then
    _glimra_complete_periods "$cur"
    return
  fi
  # Values with spaces (United Kingdom) are matched unquoted and offered escaped.
  local typed=${cur#[\"\']}
  typed=${typed//\\ / }
  COMPREPLY=()
  while IFS= read -r value; do
    [[ $value == "$typed"* ]] || continue
    if [[ $value == *' '* ]]; then
      COMPREPLY+=("$(printf '%q' "$value")")
    else
      COMPREPLY+=("$value")
    fi
  done < <(_glimra_config_values "$key")
}

_glimra() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  [[ $prev == --at || $prev == --name ]] && return

  if [[ $prev == --config ]]; then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return
  fi

  local -a command=()
  local i=1
  while ((i < COMP_CWORD)); do
    if [[ ${COMP_WORDS[i]} == --config ]]; then
      ((i += 2))
      continue
    fi
    command+=("${COMP_WORDS[i]}")
    ((i++))
  done

  # --config fits everywhere, so it is offered only once a dash is typed.
  local options=""
  [[ $cur == -* ]] && options="--config"
  case "${#command[@]} ${command[*]}" in
    "0 ")
      [[ $cur == -* ]] && options="--config --help -h --version -V"
      mapfile -t COMPREPLY < <(compgen -W "status config calendars join doctor $options" -- "$cur")
      ;;
    "1 status")
      mapfile -t COMPREPLY < <(compgen -W "--json --waybar --format --i3bar --watch --at \
        $options" -- "$cur")
      ;;
    # --watch goes with --waybar or --format TEMPLATE, in either order, and --i3bar takes it too
    # (it always watches); --at TIME goes with a form that reports once. The time itself is the
    # user's own text.
    "2 status --waybar")
      mapfile -t COMPREPLY < <(compgen -W "--watch --at $options" -- "$cur")
      ;;
    "2 status --json")
      mapfile -t COMPREPLY < <(compgen -W "--at $options" -- "$cur")
      ;;
    "2 status --i3bar")
      mapfile -t COMPREPLY < <(compgen -W "--watch $options" -- "$cur")
      ;;
    "2 status --watch")
      mapfile -t COMPREPLY < <(compgen -W "--waybar --format --i3bar $options" -- "$cur")
      ;;
    # The template is the user's own text.
    "2 status --format" | "3 status --watch --format") ;;
    "3 status --format "*)
      mapfile -t COMPREPLY < <(compgen -W "--watch --at $options" -- "$cur")
      ;;
    # `calendars` lists; --json and --at TIME in either order; add takes a path or an address
    # and then --name NAME, remove a path, an address or a name.
    "1 calendars")
      mapfile -t COMPREPLY < <(compgen -W "add remove --json --at $options" -- "$cur")
      ;;
    "2 calendars --json")
      mapfile -t COMPREPLY < <(compgen -W "--at $options" -- "$cur")
      ;;
    "3 calendars --at "*)
      mapfile -t COMPREPLY < <(compgen -W "--json $options" -- "$cur")
      ;;
    "2 calendars add" | "2 calendars remove")
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      ;;
    "3 calendars add "*)
      mapfile -t COMPREPLY < <(compgen -W "--name $options" -- "$cur")
      ;;
    "1 config")
      mapfile -t COMPREPLY < <(compgen -W "path show edit set $options" -- "$cur")
      ;;
    "2 config set")
      mapfile -t COMPREPLY < <(compgen -W "${_glimra_config_keys[*]} $options" -- "$cur")
      ;;
    "3 config set "*)
      # A value may start with a dash (a latitude south of the equator).
      _glimra_complete_values "${command[2]}" "$cur"
      [[ $cur == -* ]] && mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -W "--config" \
        -- "$cur")
      ;;
    *)
      mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
      ;;
  esac
}

complete -F _glimra glimra
