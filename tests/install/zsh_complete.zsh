#!/usr/bin/env zsh
# Prints what zsh's completion system offers at the end of each command line read from standard
# input: `zsh_complete.zsh FOLDER < LINES`, with FOLDER holding _glimra. For every line it prints
# "== LINE" and then the completions, one a line. A real interactive zsh runs in a
# pseudo-terminal, and its compadd is wrapped so that it prints every completion it adds.
emulate -L zsh
zmodload zsh/zpty

folder=$1
home=$(mktemp -d)
trap 'zpty -d glimra_zsh 2>/dev/null; rm -rf -- $home' EXIT
cat >$home/.zshrc <<RC
PROMPT= RPROMPT=
fpath=(${(q)folder} \$fpath)
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*' list-grouped false
zstyle ':completion:*' insert-tab false
# compadd's own queries (-O, -A, -D) pass through; every real addition is printed.
compadd () {
  if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "\$@"; return; fi
  local -a hits
  builtin compadd -A hits "\$@"
  local hit
  for hit in \$hits; do print -r -- "<<hit>>\$hit"; done
  builtin compadd "\$@"
}
glimra_complete () {
  print -r -- '<<glimra>>'
  zle complete-word
  print -r -- '<<glimra>>'
}
zle -N glimra_complete
bindkey '^I' glimra_complete
bindkey '^U' kill-whole-line
RC

export ZDOTDIR=$home
zpty glimra_zsh zsh --no-globalrcs -i

while IFS= read -r line; do
  print -r -- "== $line"
  zpty -w -n glimra_zsh "$line"$'\t'
  output=""
  chunk=""
  # Read until the completion has run (its two marks), for at most ten seconds.
  for attempt in {1..1000}; do
    if zpty -r -t glimra_zsh chunk; then
      output+=$chunk
      [[ $output == *'<<glimra>>'*'<<glimra>>'* ]] && break
    else
      sleep 0.01
    fi
  done
  for row in ${(f)output}; do
    row=${row%$'\r'}
    [[ $row == '<<hit>>'* ]] && print -r -- ${row#<<hit>>}
  done
  # An empty line for the next one.
  zpty -w -n glimra_zsh $'\C-u'
done
