#!/usr/bin/env bash
# Runs one transcript case against the built program and compares its output byte for byte.
# A case folder holds: stdin, stdout and stderr (expected), and optionally args (one argument a
# line), elements.csv (put in the working directory; without it the run has none) and merged
# (stdout and stderr go to one pipe and are compared against stdout).
# The banner's build-date line is the only line masked.
set -u
program=$1
case_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

args=()
if [ -f "$case_dir/args" ]; then
  mapfile -t args <"$case_dir/args"
fi
if [ -f "$case_dir/elements.csv" ]; then
  cp "$case_dir/elements.csv" "$work/elements.csv"
fi

mask() { sed '6s/^Build Date: .*$/Build Date: */' "$1"; }

if [ -f "$case_dir/merged" ]; then
  (cd "$work" && "$program" "${args[@]}" <"$case_dir/stdin" >"$work/out" 2>&1)
  status=$?
  : >"$work/err"
else
  (cd "$work" && "$program" "${args[@]}" <"$case_dir/stdin" >"$work/out" 2>"$work/err")
  status=$?
fi

failed=0
if [ "$status" -ne 0 ]; then
  echo "exit status $status, expected 0"
  failed=1
fi
if ! diff <(mask "$work/out") "$case_dir/stdout" >"$work/diff"; then
  echo "stdout differs (actual < > expected):"
  head -n 40 "$work/diff"
  failed=1
fi
expected_err=/dev/null
[ -f "$case_dir/stderr" ] && expected_err="$case_dir/stderr"
if ! diff "$work/err" "$expected_err" >"$work/diff"; then
  echo "stderr differs (actual < > expected):"
  head -n 40 "$work/diff"
  failed=1
fi
exit "$failed"
