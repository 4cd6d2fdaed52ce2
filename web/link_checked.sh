#!/usr/bin/env bash
# Runs the link command given, and fails it if it reports an Asyncify pattern that matches no
# function: such a pattern instruments nothing, so the list no longer says what it means.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>"$log"
status=$?
cat "$log" >&2
if grep -q "Asyncify .*list contained a non-matching pattern" "$log"; then
  echo "error: an Asyncify pattern in web/CMakeLists.txt matches no function" >&2
  exit 1
fi
exit "$status"
