#!/usr/bin/env bash
# The installer's lists against what the test cases run: every program a
# case calls by name comes, where this machine has it, from a package that
# `tools/install-packages tests` installs (or one such a package needs), and
# every package a case's skip reason or an optional group names is in that
# list. The Windows cases' own programs may come from the `ci` list. And the
# whole line the installer asks to be run again is the README's.
#   tests/installer_lists_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
if ! command -v dpkg-query >/dev/null || ! command -v apt-cache >/dev/null; then
  echo "skipped: dpkg-query and apt-cache are missing: not a Debian system"
  exit 77
fi
cd "$source_dir"

# The files of the Windows cases, as windows_tests.cmake adds them.
windows_files=(tests/windows_tests.cmake tests/windows_side.cmake tests/print_windows_test.cc
  tests/windows_run_test.cc tests/amortize_console_test.cc tests/console_probe.cc
  tests/ctrl_break.cc tests/windows_child.h tests/printer_orientation.cc tests/pipe_feed.cc)
linux_files=()
for file in tests/*.cc tests/*.h tests/*.cmake tests/*.py tests/CMakeLists.txt; do
  [[ " ${windows_files[*]} " == *" $file "* ]] || linux_files+=("$file")
done

# A package and every package it needs, as the package lists say.
needed_with() {
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "$@" 2>/dev/null | sed -n 's/^ *\(Pre\)\{0,1\}Depends: //p; /^[a-z0-9]/p' |
    tr -d '<>' | sort -u
}
tests_list=$(tools/install-packages --list tests)
ci_list=$(tools/install-packages --list ci)
# Without package lists (a fresh system before apt-get update), only the
# listed packages themselves count.
tests_cover=$(printf '%s\n' $tests_list $(needed_with $tests_list) | sort -u)
ci_cover=$(printf '%s\n' $ci_list $(needed_with $ci_list) | sort -u)

failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# The programs: every quoted or find_program'd name in the cases that is a
# program on this machine, from a package that not every Debian system has.
programs_in() {
  cat "$@" | grep -ohE '"[a-z][a-z0-9_.+-]*"|find_program\([A-Z0-9_]+ [a-z][a-z0-9_.+-]*' |
    sed 's/^find_program([A-Z0-9_]* //; s/"//g' | sort -u
}
check_programs() {
  local cover=$1 list_name=$2
  shift 2
  local name path package
  for name in $(programs_in "$@"); do
    path=""
    for folder in /usr/bin /usr/sbin /bin /sbin; do
      if [ -f "$folder/$name" ] && [ -x "$folder/$name" ]; then
        path=$(readlink -f "$folder/$name")
        break
      fi
    done
    [ -n "$path" ] || continue
    package=$(dpkg-query -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    [ -n "$package" ] || continue
    [ "$(dpkg-query -W -f='${Essential}' "$package" 2>/dev/null)" = yes ] && continue
    grep -qx "$package" <<<"$cover" ||
      fail "the cases run $name (package $package), which tools/install-packages $list_name does not install"
  done
}
check_programs "$tests_cover" tests "${linux_files[@]}"
check_programs "$ci_cover" ci "${windows_files[@]}"

# The packages named where a case skips or a group is off: string literals
# joined as the compiler joins them, then every name after "Debian package".
packages_named_in() {
  perl -0777 -ne 's/"\s*\n\s*"//g; while (/Debian packages? ([^)"]*)/g) { print "$1\n" }' "$@" |
    sed 's/,/ /g; s/ and / /g' | tr ' ' '\n'
  grep -ohE 'optional_group\("[^"]*" "[^"]*" "?[^)"]*' "$@" | sed 's/.*" "\{0,1\}//' | tr ' ' '\n'
}
for package in $(packages_named_in "${linux_files[@]}" | sort -u); do
  grep -qx "$package" <<<"$tests_list" ||
    fail "a case names the package $package, which tools/install-packages tests does not install"
done
for package in $(packages_named_in "${windows_files[@]}" | sort -u); do
  grep -qx "$package" <<<"$ci_list" ||
    fail "a Windows case names the package $package, which tools/install-packages ci does not install"
done
# The lines the installer asks to be run again are the README's own.
for task in programs tests; do
  line=$(sed -n "/^  $task)\$/,/;;/s/^ *again=\"\(.*\)\"\$/\1/p" tools/install-packages)
  [ -n "$line" ] && grep -qxF "    $line" README.md ||
    fail "the README has no line \"$line\", which the installer asks for after a failure"
done
[ "$failures" -eq 0 ]
