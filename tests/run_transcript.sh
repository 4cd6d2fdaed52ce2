#!/usr/bin/env bash
# Runs one transcript case against the built program and compares its output byte for byte.
# A case folder holds: stdout and stderr (expected), and optionally stdin (without it the input is
# empty), args (one argument a line), session (a session file, given as --session with its path
# after the args), elements.csv (put in the working directory; without it the run has none),
# merged (stdout and stderr go to one pipe and are compared against stdout) and stdin_unread (the
# program must leave standard input as it found it: all of it is still there after the run).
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
if [ -e "$case_dir/session" ]; then
  args+=(--session "$(realpath -s "$case_dir/session")")
fi
stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin="$case_dir/stdin"
if [ -f "$case_dir/elements.csv" ]; then
  cp "$case_dir/elements.csv" "$work/elements.csv"
fi

# Warnings about arguments may stand before the banner in merged output.
mask() { sed '0,/^Build Date: .*$/s//Build Date: */' "$1"; }

# What the program left of stdin is read after it, from the same open file.
if [ -f "$case_dir/merged" ]; then
  (cd "$work" && {
    "$program" "${args[@]}" >"$work/out" 2>&1;
    echo $? >"$work/status"
    cat >"$work/rest"
  } <"$stdin")
  : >"$work/err"
else
  (cd "$work" && {
    "$program" "${args[@]}" >"$work/out" 2>"$work/err";
    echo $? >"$work/status"
    cat >"$work/rest"
  } <"$stdin")
fi
status=$(cat "$work/status")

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
if [ -f "$case_dir/stdin_unread" ] && ! cmp -s "$work/rest" "$stdin"; then
  echo "standard input was read: $(wc -c <"$work/rest") of $(wc -c <"$stdin") bytes left"
  failed=1
fi
exit "$failed"
