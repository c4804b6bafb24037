#!/usr/bin/env bash
# `cmake --install` into a temporary root puts the program, the manual page and the completions
# in the usual places, and nothing else, and lists them in install_manifest.txt; the installed
# program runs, man reads its page and each shell loads its completions from there.
#
#   installed_layout_test.sh BUILD_FOLDER VERSION with-man-page|without-man-page
set -euo pipefail

build=$1
version=$2
man_page=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0
source "$here/installed_checks.sh"

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }

expected=$(installed_files "$man_page" | sort)
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
[[ $actual == "$expected" ]] || fail "installed files:
$actual
expected:
$expected"

# The README's uninstall removes the files that install_manifest.txt lists: they must be every file
# installed, named as they stand without DESTDIR.
listed=$(sort "$build/install_manifest.txt")
[[ $listed == "$(sed 's|^|/|' <<<"$actual")" ]] || fail "install_manifest.txt lists:
$listed
installed:
$actual"

check_version "$root/usr/bin/glimra" "$version"
[[ $man_page == with-man-page ]] && check_man_page "$root/usr/share/man/man1/glimra.1.gz" "$version"
check_completions_load "$root"

if ((failures > 0)); then exit 1; fi
echo "installed into $root: program, completions$([[ $man_page == with-man-page ]] &&
  echo ' and manual page') in place"
if [[ $man_page != with-man-page ]]; then
  echo "scdoc was not found when the build was configured: no manual page to check"
  exit 77
fi
