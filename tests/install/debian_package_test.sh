#!/usr/bin/env bash
# CPack builds the Debian package; it declares a package for every shared library the program
# needs and the zone database, all of them present in the versions required on this Debian
# system; lintian, when installed, finds no error in it; unpacked into a temporary root, the
# program runs and man reads its page.
#
#   debian_package_test.sh BUILD_FOLDER VERSION with-man-page|without-man-page \
#                          as-shipped|other-runtime
set -euo pipefail

build=$1
version=$2
man_page=$3
package_kind=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failures=0
source "$here/installed_checks.sh"

for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (package dpkg-dev): no Debian package is built"
    exit 77
  fi
done

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
package=$(ls "$work"/out/glimra_"$version"_*.deb)
echo "built $(basename "$package")"

[[ $(dpkg-deb -f "$package" Package) == glimra ]] || fail "package name"
[[ $(dpkg-deb -f "$package" Version) == "$version" ]] || fail "package version"
[[ $(dpkg-deb -f "$package" Architecture) == "$(dpkg --print-architecture)" ]] ||
  fail "package architecture"
depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"

# The README names the dependencies as dpkg -I shows them for the package as it is shipped.
if [[ $package_kind == as-shipped ]]; then
  grep -qF "\`Depends: $depends\`" "$here/../../README.md" ||
    fail "README.md does not say \`Depends: $depends\`"
fi

# Every declared dependency is a package of this Debian release in a version that it has.
IFS=, read -r -a dependencies <<<"$depends"
declared=()
for dependency in "${dependencies[@]}"; do
  read -r name relation wanted <<<"$(tr -d '()' <<<"$dependency")"
  declared+=("$name")
  installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) ||
    { fail "dependency $name is no installed package"; continue; }
  if [[ -n ${relation:-} ]] && ! dpkg --compare-versions "$installed" "$relation" "$wanted"; then
    fail "dependency $name ($relation $wanted) is not met by $installed"
  fi
done

# Every shared library the unpacked program loads belongs to a declared package, and so does the
# zone database. dpkg knows a library by its path as packed: the link ldd names, or its target.
root=$work/root
dpkg-deb -x "$package" "$root"
owner_of() {
  local path
  for path in "$1" "$(realpath "$1")"; do
    dpkg-query -S "$path" 2>/dev/null | head -1 | cut -d: -f1 && return
  done
}
needs=(tzdata)
# The calendar reader and its fetcher, in a build that has them, are linked dynamically: the
# libraries they name themselves must be declared; those they load in turn (ICU, curl's TLS)
# come with their packages.
reader_libraries() {
  local helper needed
  [[ -e $build/glimra-calendar-reader ]] || return 0
  for helper in glimra-calendar-reader glimra-calendar-fetcher; do
    needed=$(readelf -d "$root/usr/libexec/glimra/$helper" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
    ldd "$root/usr/libexec/glimra/$helper" | awk -v needed="$needed" '
      BEGIN { count = split(needed, names, "\n"); for (i = 1; i <= count; i++) wanted[names[i]] = 1 }
      $2 == "=>" && ($1 in wanted) { print $3 }'
  done
}
while read -r library; do
  owner=$(owner_of "$library" || true)
  if [[ -z $owner ]]; then
    fail "no package of this system holds $library"
    continue
  fi
  needs+=("$owner")
done < <({ ldd "$root/usr/bin/glimra" | awk '$2 == "=>" { print $3 }'; reader_libraries; } | sort -u)
for need in "${needs[@]}"; do
  [[ " ${declared[*]} " == *" $need "* ]] || fail "the package does not depend on $need"
done

# The files, with their modes.
listing=$(dpkg-deb -c "$package")
expected=$(installed_files "$man_page" | sort)
actual=$(awk '$NF !~ /\/$/ { sub(/^\.\//, "", $NF); print $NF }' <<<"$listing" | sort)
[[ $actual == "$expected" ]] || fail "packed files:
$actual
expected:
$expected"
grep -q '^-rwxr-xr-x root/root .* \./usr/bin/glimra$' <<<"$listing" ||
  fail "the program is not an executable of root: $(grep usr/bin/glimra <<<"$listing")"
if [[ -e $build/glimra-calendar-reader ]] &&
  ! grep -q '^-rwxr-xr-x root/root .* \./usr/libexec/glimra/glimra-calendar-reader$' <<<"$listing"; then
  fail "the calendar reader is not an executable of root: $(grep libexec <<<"$listing")"
fi
if grep -v '/$' <<<"$listing" | grep -v -e usr/bin/glimra -e usr/libexec/glimra/ |
  grep -qv '^-rw-r--r-- root/root'; then
  fail "data files are not plain files of root readable by all"
fi

# Debian's own checker finds no error (warnings are shown, not failed on).
if command -v lintian >/dev/null; then
  lintian --fail-on error --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1 ||
    fail "lintian finds errors:
$(cat "$work/lintian.log")"
  cat "$work/lintian.log"
else
  echo "lintian is not installed: the package is not checked by it"
fi

check_version "$root/usr/bin/glimra" "$version"
[[ $man_page == with-man-page ]] && check_man_page "$root/usr/share/man/man1/glimra.1.gz" "$version"
check_completions_load "$root"

((failures == 0))
