# Checks shared by the tests of an installed glimra. Sourced; the caller sets `work` (a temporary
# folder) and counts `failures`.

# Every file a user gets, below the root of the installation.
installed_files() {
  local man_page=$1
  printf '%s\n' usr/bin/glimra usr/share/doc/glimra/copyright usr/share/doc/glimra/changelog.gz \
    usr/share/bash-completion/completions/glimra \
    usr/share/fish/vendor_completions.d/glimra.fish usr/share/zsh/vendor-completions/_glimra
  # The calendar reader, in a build that has it (GLIMRA_CALENDAR_READER); `build` is the caller's.
  [[ -e $build/glimra-calendar-reader ]] &&
    printf '%s\n' usr/libexec/glimra/glimra-calendar-reader usr/libexec/glimra/glimra-calendar-fetcher
  [[ $man_page == with-man-page ]] && echo usr/share/man/man1/glimra.1.gz
  return 0
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The installed program starts, with its libraries found where the system keeps them.
check_version() {
  local program=$1 version=$2 output
  mkdir -p "$work/home"
  output=$(env -i HOME="$work/home" PATH=/usr/bin:/bin "$program" --version 2>&1) ||
    fail "$program --version exited with $?: $output"
  [[ $output == "glimra $version" ]] || fail "$program --version printed '$output'"
}

# man reads the page without a warning, and the page covers what a user looks up.
check_man_page() {
  local page=$1 version=$2 text topic
  if ! command -v man >/dev/null; then
    echo "man is not installed (package man-db): the page is not read"
    return
  fi
  text=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$page" 2>"$work/man.stderr") ||
    fail "man -l $page failed"
  [[ -s $work/man.stderr ]] && fail "man -l $page warns: $(cat "$work/man.stderr")"
  for topic in "glimra - your time at a glance" "glimra $version" SYNOPSIS COMMANDS OPTIONS \
    "INTERACTIVE VIEW" "Main view" "History view" "Settings screen" SETTINGS CHECK-INS \
    "CALENDAR EVENTS" WAYBAR ENVIRONMENT FILES "EXIT STATUS" \
    "status --waybar" "config set KEY VALUE" "#custom-glimra.early" \
    day.start day.end week.startsOn quarter.cycle solar.enabled solar.location solar.latitude \
    solar.longitude life.birthDate life.country life.expectancyYears visible macOS.accent \
    macOS.precision macOS.showRemaining macOS.statusItemSource tui.theme tui.motion \
    awareness.thresholdMinutes \
    GLIMRA_CONFIG HOME USERPROFILE APPDATA XDG_CONFIG_HOME TZ TERM TERM_PROGRAM VISUAL EDITOR \
    NO_COLOR COLORTERM PATH "~/.config/glimra/config.json" \
    "~/Library/Application Support/Glimra/config.json" "%APPDATA%\\Glimra\\config.json"; do
    [[ $text == *"$topic"* ]] || fail "the manual page does not mention '$topic'"
  done
}

# Each shell finds the completion file where it looks for vendor completions, and loads it.
check_completions_load() {
  local root=$1 share=$1/usr/share output
  output=$(bash --norc --noprofile -c 'source "$1" && complete -p glimra' bash \
    "$share/bash-completion/completions/glimra" 2>&1) || fail "bash: $output"
  [[ $output == *"-F _glimra glimra"* ]] || fail "bash does not complete glimra: $output"

  if command -v zsh >/dev/null; then
    output=$(zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit && compinit -u -D
      [[ $_comps[glimra] == _glimra ]] && autoload -Uz +X _glimra' zsh \
      "$share/zsh/vendor-completions" 2>&1) || fail "zsh does not load _glimra: $output"
    [[ -z $output ]] || fail "zsh: $output"
  fi

  if command -v fish >/dev/null; then
    # fish loads the completions of a command that it finds on PATH, by the command's name, from
    # the folders of fish_complete_path.
    output=$(PATH=$root/usr/bin:$PATH HOME=$work/home XDG_CONFIG_HOME=$work/home/config \
      XDG_DATA_HOME=$work/home/data fish --no-config -c '
        set fish_complete_path $argv[1] $fish_complete_path
        complete -C"glimra config "' "$share/fish/vendor_completions.d" 2>&1) ||
      fail "fish: $output"
    [[ $output == *set* && $output != *rror* ]] || fail "fish does not complete glimra: $output"
  fi
}
