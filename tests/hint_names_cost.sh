#!/usr/bin/env bash
# Counts the instructions of the hints over one command's names (hint_cost's "names") at N and 4N
# names under callgrind: a cost in proportion to the names gives about 4 times as many, a scan of
# the names for each name about 16. Fails past 6. Counted, not timed: the machine is shared.
#   hint_names_cost.sh HINT_COST [N]
set -u
program=$1
n=${2:-5000}
command -v valgrind >/dev/null || { echo "skipped: valgrind is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Writes the instructions of a run at $1 names to $work/ir.$1.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out.$1" "$program" "$1" names \
    >"$work/hints" 2>"$work/log"
  local status=$?
  # A build with the address sanitizer cannot run under valgrind.
  if grep -q 'ASan runtime does not come first' "$work/log"; then
    echo "skipped: valgrind cannot run a program built with the address sanitizer"
    exit 77
  fi
  [ "$status" -eq 0 ] || { cat "$work/log" "$work/hints"; exit 1; }
  grep -q '^hint: the list writes OH2 as H2O' "$work/hints" || { cat "$work/hints"; exit 1; }
  sed -n 's/^summary: //p' "$work/out.$1" >"$work/ir.$1"
}
count "$n"
count $((4 * n))
small=$(cat "$work/ir.$n")
large=$(cat "$work/ir.$((4 * n))")
echo "instructions: $small at $n names, $large at $((4 * n))"
awk -v s="$small" -v l="$large" 'BEGIN { r = l / s; printf "ratio %.2f\n", r; exit !(r < 6) }'
