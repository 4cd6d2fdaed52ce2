# Sourced by the test scripts. Root reads any file, so a case about a file that cannot be read
# runs the program as an unprivileged user instead:
#   unprivileged_program PROGRAM DIR   prints a command that runs a copy of PROGRAM (placed in DIR,
#                                      where that user can reach it) as uid 65534; exits 77 (skip)
#                                      when the user cannot be switched to.
unprivileged_program() {
  local program=$1 dir=$2
  cp "$program" "$dir/molvane"
  chmod 755 "$dir/molvane"
  printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups %s "$@"\n' \
    "$dir/molvane" >"$dir/as-nobody"
  chmod 755 "$dir/as-nobody"
  "$dir/as-nobody" -noprompt </dev/null >/dev/null 2>&1 || {
    echo "skipped: cannot switch to an unprivileged user" >&2
    exit 77
  }
  echo "$dir/as-nobody"
}
