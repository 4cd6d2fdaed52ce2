#!/usr/bin/env bash
# Runs the program where it cannot do its work as asked (output or input that fails, a table that
# is missing or cannot be read) or where it is installed, and checks its exit status, its stderr
# and that the output it could write is intact.
#   run_robustness.sh PROGRAM BUILD_DIR CASE
# MOLVANE_UNDER_SANITIZER=1 skips the cases that limit the address space, which the sanitizers
# need for themselves.
set -u
program=$1
build_dir=$2
case_name=$3
root="$(cd "$(dirname "$0")/../.." && pwd)"
shipped_elements="$root/elements.csv"
expected_salt="$root/tests/examples/salt/stdout"
source "$root/tests/unprivileged.sh"

work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/run"
cd "$work/run"

fail() {
  echo "FAIL: $*"
  exit 1
}
skip() {
  echo "skipped: $*"
  exit 77
}

consequence='; every electronegativity is 0'
no_table_warning="molvane: warning: no elements.csv in the working directory or the installed data$consequence"
session() { printf 'input Na 2\ninput Cl 2\nreact ClNa Na Cl end\nshow\n' >"$work/in"; }
million_formations() { printf 'input H 1000000\ninput Cl 1000000\nreact X H Cl end\n' >"$work/in"; }
mask() { sed '6s/^Build Date: .*$/Build Date: */' "$1"; }

# expect STATUS STDERR_TEXT: the last run's status and its whole stderr.
expect() {
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1; stderr: $(cat "$work/err")"
  if [ -z "$2" ]; then
    [ ! -s "$work/err" ] || fail "stderr was: $(cat "$work/err")"
  else
    printf '%s\n' "$2" | cmp -s - "$work/err" || fail "stderr was: $(cat "$work/err")"
  fi
}
# The banner is complete and nothing else is on stdout.
expect_banner_only() {
  [ "$(wc -l <"$work/out")" -eq 10 ] && tail -n 1 "$work/out" | grep -qx '' ||
    fail "stdout is not the banner alone: $(head -c 500 "$work/out")"
}
# The session ran to its end: the last lines are the salt listing.
expect_session_ran() {
  tail -n 3 "$work/out" | cmp -s - <(printf 'chemical list:\nname\tcount\nClNa\t1\n') ||
    fail "the session did not run as expected: $(tail -n 5 "$work/out")"
}
# A table the program is given that loads nothing: warning, then the session runs with none.
expect_table_warning() {
  session
  timeout 20 "$program" -noprompt <"$work/in" >"$work/out" 2>"$work/err"
  status=$?
  expect 0 "$1"
  head -n 1 "$work/out" | grep -qx '>>>Molvane' || fail "no banner"
  grep -qx 'Na	1' "$work/out" || fail "the session did not run without a table"
}
# Runs an installed program from an empty, unrelated folder on the salt example: it must use the
# table installed with it, silently.
expect_installed_runs() {
  local bin=$1 examples=$2
  mkdir -p "$work/elsewhere"
  (cd "$work/elsewhere" && "$bin" -noprompt <"$examples/salt.txt" >"$work/out" 2>"$work/err")
  status=$?
  expect 0 ""
  mask "$work/out" | diff - "$expected_salt" || fail "installed program's output differs"
}
install_into() {
  cmake --install "$build_dir" --prefix "$1" >/dev/null || fail "cmake --install failed"
  local installed
  for installed in bin/molvane share/molvane/elements.csv share/molvane/examples/salt.txt \
    share/molvane/examples/lessons/lesson1-bands.txt share/man/man1/molvane.1 share/doc/molvane/LICENSE \
    share/doc/molvane/teaching.md; do
    [ -f "$1/$installed" ] || fail "missing $installed"
  done
}
# The state letter of a process (R running, S asleep, T stopped, Z ended); empty once reaped.
process_state() { sed -E 's/^.*\) ([A-Za-z]).*$/\1/' "/proc/$1/stat" 2>/dev/null; }
# Waits (at most 60 s) until the process is in one of the states, five looks in a row 0.05 s
# apart; false if it ends first.
reaches_state() {
  local pid=$1 states=$2 seen=0
  for _ in $(seq 1200); do
    case "$(process_state "$pid")" in
      [$states]) seen=$((seen + 1)) ;;
      "" | Z) return 1 ;;
      *) seen=0 ;;
    esac
    [ "$seen" -ge 5 ] && return 0
    sleep 0.05
  done
  fail "the program never reached state $states"
}
# Whether the process ends within ten seconds.
ends_soon() {
  for _ in $(seq 200); do
    case "$(process_state "$1")" in "" | Z) return 0 ;; esac
    sleep 0.05
  done
  return 1
}
# The file ends on a whole line and is a prefix of the uninterrupted run.
expect_finished_lines() {
  ends_on_whole_line "$1" || fail "the last line is cut"
  "$program" -noprompt <"$work/in" 2>/dev/null | head -c "$(stat -c %s "$1")" | cmp -s - "$1" ||
    fail "the output is not a prefix of the uninterrupted run"
}
# A background command starts with SIGINT ignored; the program must get it as a foreground one.
restore_sigint() {
  env --default-signal=INT true 2>/dev/null || skip "env cannot restore a signal's default action"
}
# ended_by_signal NAME NUMBER: stopped mid-reaction and sent the signal, the program must have
# handed on every whole line it had finished: a prefix of the uninterrupted run, ending on a whole
# line and longer than what it had written when stopped. A stop while a full buffer is being
# handed on to the file leaves nothing more to write (the signal waits for that write), and on a
# loaded machine the program may finish before the stop comes: either attempt is made again.
# Progress is read off the output file, which exists before the program starts, and the size at
# the stop only once the program is seen stopped.
ended_by_signal() {
  local name=$1 number=$2 attempt stopped pid
  cp "$shipped_elements" .
  million_formations
  restore_sigint
  for attempt in $(seq 10); do
    : >"$work/out"
    env --default-signal=INT "$program" -noprompt <"$work/in" >>"$work/out" 2>"$work/err" &
    pid=$!
    while [ "$(stat -c %s "$work/out")" -lt 200000 ] && kill -0 "$pid" 2>/dev/null; do
      sleep 0.01
    done
    if ! kill -STOP "$pid" 2>/dev/null || ! reaches_state "$pid" T; then
      wait "$pid"
      status=$?
      expect 0 ""
      [ "$attempt" -lt 10 ] || fail "the program finished before every stop"
      continue
    fi
    stopped=$(stat -c %s "$work/out")
    kill "-$name" "$pid"
    kill -CONT "$pid"
    wait "$pid"
    status=$?
    expect $((128 + number)) ""
    [ "$(stat -c %s "$work/out")" -gt "$stopped" ] && break
    [ "$attempt" -lt 10 ] || fail "nothing was written after the signal (output $stopped bytes)"
  done
  expect_finished_lines "$work/out"
}
# Each ending signal, sent while the program waits for a reader that reads nothing (a full pipe),
# ends it within seconds with its own status; the reader then finds whole lines.
ended_while_stdout_stalls() {
  local name number reader pid signal
  cp "$shipped_elements" .
  million_formations
  restore_sigint
  for signal in INT:2 TERM:15 HUP:1; do
    name=${signal%:*}
    number=${signal#*:}
    rm -f "$work/pipe" "$work/go"
    mkfifo "$work/pipe" "$work/go"
    # Holds the pipe open and reads nothing until a line comes on go.
    (read -r _ <"$work/go" && exec cat) <"$work/pipe" >"$work/out" &
    reader=$!
    env --default-signal=INT "$program" -noprompt <"$work/in" >"$work/pipe" 2>"$work/err" &
    pid=$!
    reaches_state "$pid" S || fail "the program ended early: $(cat "$work/err")"
    kill "-$name" "$pid"
    if ! ends_soon "$pid"; then
      kill -KILL "$pid"
      echo >"$work/go"
      fail "SIG$name left the program waiting on its stalled output"
    fi
    wait "$pid"
    status=$?
    echo >"$work/go"
    wait "$reader"
    expect $((128 + number)) ""
    [ -s "$work/out" ] || fail "the reader got nothing"
    expect_finished_lines "$work/out"
  done
}
# stalled_run SINK BYTES SIGNAL COMMAND...: runs COMMAND on the session in $work/in with stdout on
# a pipe or socket whose reader takes BYTES and stops (pipe-polled: a pipe, where the kernel
# refuses the writes that must not wait); once the program waits for it, sends the signal. The program must end with the signal's status, the reader holding whole lines that the
# uninterrupted run begins with.
stalled_run() {
  local sink=$1 bytes=$2 name=$3
  shift 3
  local number
  number=$(kill -l "$name")
  "$build_dir/tests/stalled_reader" "$sink" "$bytes" "$number" "$work/out" \
    env --default-signal=INT "$@" <"$work/in" 2>"$work/err"
  status=$?
  [ "$status" -ne 124 ] || fail "SIG$name left the program waiting on its stalled reader"
  expect $((128 + number)) ""
  [ -s "$work/out" ] || fail "the reader got nothing"
  expect_finished_lines "$work/out"
}
# How a signal row runs the program: as root, as an unprivileged user, or where /proc is empty.
# Prints nothing (and the row is skipped) where that cannot be arranged.
runner_for() {
  case "$1" in
    root) echo "$program" ;;
    nobody)
      [ "$(id -u)" -eq 0 ] || return 0
      (unprivileged_program "$program" "$work") 2>/dev/null
      ;;
    no_proc)
      # The sanitizers read /proc for themselves.
      [ "${MOLVANE_UNDER_SANITIZER:-0}" = 1 ] && return 0
      unshare -m sh -c 'mount -t tmpfs none /proc' 2>/dev/null || return 0
      printf '%s\n' "$work/without-proc"
      printf '#!/bin/sh\nexec unshare -m sh -c '\''mount -t tmpfs none /proc && exec "$0" "$@"'\'' %s "$@"\n' \
        "$program" >"$work/without-proc"
      chmod 755 "$work/without-proc"
      ;;
  esac
}
# The program run with the redirections given as text, stdout through a pipe into $work/out.
run_redirected() {
  local redirections=$1
  shift
  eval '"$program" "$@" '"$redirections"' | cat >"$work/out"; status=${PIPESTATUS[0]}'
}
# The session names a chemical that is missing (a stderr line) and reacts with --explain.
explained_session() {
  printf 'input H 2\ninput O 1\nreact H2O H O Q end\nshow\n' >"$work/in"
}
# The file ends with a newline.
ends_on_whole_line() { [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ]; }
needs_address_space() {
  [ "${MOLVANE_UNDER_SANITIZER:-0}" = 1 ] && skip "the sanitizers need the address space"
}

case "$case_name" in
  stdout_full)
    cp "$shipped_elements" .
    session
    "$program" -noprompt <"$work/in" >/dev/full 2>"$work/err"
    status=$?
    expect 1 "molvane: write error: No space left on device"
    ;;
  stdout_closed)
    cp "$shipped_elements" .
    session
    "$program" -noprompt <"$work/in" 2>"$work/err" >&-
    status=$?
    expect 1 "molvane: write error: Bad file descriptor"
    ;;
  reader_gone_with_sigpipe_ignored)
    cp "$shipped_elements" .
    million_formations
    (
      trap '' PIPE
      timeout 60 "$program" -noprompt <"$work/in" 2>"$work/err" | head -c 100 >/dev/null
      exit "${PIPESTATUS[0]}"
    )
    status=$?
    expect 1 "molvane: write error: Broken pipe"
    ;;
  reader_gone)
    # The default SIGPIPE ends the program at once, as it ends cat.
    cp "$shipped_elements" .
    million_formations
    timeout 60 "$program" -noprompt <"$work/in" 2>"$work/err" | head -c 100 >"$work/out"
    status=${PIPESTATUS[0]}
    expect 141 ""
    [ "$(wc -c <"$work/out")" -eq 100 ] || fail "the reader did not get its 100 bytes"
    ;;
  stdin_a_directory)
    cp "$shipped_elements" .
    "$program" -noprompt <"$work" >"$work/out" 2>"$work/err"
    status=$?
    expect 1 "molvane: cannot read standard input: Is a directory"
    expect_banner_only
    ;;
  word_beyond_memory_limit)
    needs_address_space
    cp "$shipped_elements" .
    { head -c $((512 * 1024 * 1024)) /dev/zero | tr '\0' x; printf '\nshow\ninput H 1\n'; } |
      (ulimit -v 262144 && exec "$program" -noprompt) >"$work/out" 2>"$work/err"
    status=${PIPESTATUS[1]}
    expect 1 "molvane: cannot read standard input: Cannot allocate memory"
    expect_banner_only
    ;;
  nonblocking_pipes)
    command -v python3 >/dev/null || skip "python3 is missing"
    cp "$shipped_elements" .
    printf 'input H 30000\ninput Cl 30000\nreact X H Cl end\nshow\n' >"$work/in"
    python3 "$root/tests/robustness/nonblocking_pipes.py" "$work/in" "$program" -noprompt \
      >"$work/out" 2>"$work/err"
    status=$?
    expect 0 ""
    "$program" -noprompt <"$work/in" >"$work/blocking" 2>/dev/null
    cmp -s "$work/out" "$work/blocking" || fail "the output differs from a run on blocking pipes"
    ;;
  react_beyond_memory_limit)
    needs_address_space
    cp "$shipped_elements" .
    printf 'input H 1\ninput O 100000000\nreact NeverFormed H O end\n' >"$work/in"
    # Hundreds of megabytes of trace before memory runs out: only the end is kept.
    (ulimit -v 60000 && exec "$program" -noprompt) <"$work/in" 2>"$work/err" |
      tail -c 4096 >"$work/out"
    status=${PIPESTATUS[0]}
    expect 1 "molvane: out of memory"
    ends_on_whole_line "$work/out" &&
      tail -n 1 "$work/out" | grep -Eqx 'add_chem\(HO[0-9]*\)|num_reactions=1|test for .*\.\.\.' ||
      fail "the output does not end on a whole line of the trace: $(tail -c 100 "$work/out")"
    ;;
  inputs_beyond_memory_limit)
    needs_address_space
    cp "$shipped_elements" .
    awk 'BEGIN { for (i = 2; i < 1000002; i++) printf "input H%d 1\n", i; print "show" }' >"$work/in"
    (ulimit -v 40000 && exec "$program" -noprompt) <"$work/in" >"$work/out" 2>"$work/err"
    status=$?
    expect 1 "molvane: out of memory"
    ends_on_whole_line "$work/out" || fail "the last line is cut"
    "$program" -noprompt <"$work/in" 2>/dev/null | head -c "$(stat -c %s "$work/out")" |
      cmp -s - "$work/out" || fail "the output is not a prefix of a run without the limit"
    ;;
  ended_by_sigint)
    ended_by_signal INT 2
    ;;
  ended_by_sigterm)
    ended_by_signal TERM 15
    ;;
  ended_by_sighup)
    ended_by_signal HUP 1
    ;;
  ended_while_stdout_stalls)
    ended_while_stdout_stalls
    ;;
  ending_signals_through_a_stalled_reader)
    # Rows: sink, bytes its reader takes before it stops, signal, who runs the program, session.
    cp "$shipped_elements" .
    restore_sigint
    printf 'help %s\n' $(for _ in $(seq 20); do head -c 100000 /dev/zero | tr '\0' x; echo; done) \
      >"$work/long_lines"
    printf 'input H 1000000\ninput Cl 1000000\nreact X H Cl end\n' >"$work/formations"
    while read -r sink bytes signal who session; do
      runner=$(runner_for "$who")
      if [ -z "$runner" ]; then
        echo "skipped row: $sink $bytes $signal $who $session (cannot run as $who here)"
        continue
      fi
      cp "$work/$session" "$work/in"
      stalled_run "$sink" "$bytes" "$signal" "$runner" -noprompt
      echo "ok row: $sink $bytes $signal $who $session"
    done <<'ROWS'
pipe 0 TERM nobody formations
pipe 0 INT no_proc formations
socket 0 TERM root formations
pipe-polled 0 TERM nobody formations
socket 0 HUP nobody formations
pipe 0 TERM root long_lines
pipe 150000 TERM root long_lines
socket 150000 INT root long_lines
pipe-polled 150000 HUP root long_lines
ROWS
    ;;
  closed_standard_descriptors_are_dev_null)
    # Rows: redirections with descriptors closed, and the same with /dev/null there (a blank
    # written _); stdout, the status and stderr, where it is open, must be the same.
    cp "$shipped_elements" .
    explained_session
    while read -r closed open; do
      closed=${closed//_/ }
      open=${open//_/ }
      capture=' 2>"$work/err"'
      [[ "$closed" == *2\>* ]] && capture=""
      : >"$work/err"
      run_redirected "$closed$capture" -noprompt --explain <"$work/in"
      mv "$work/out" "$work/closed_out"
      mv "$work/err" "$work/closed_err"
      closed_status=$status
      : >"$work/err"
      run_redirected "$open$capture" -noprompt --explain <"$work/in"
      [ "$closed_status" -eq "$status" ] || fail "$closed: status $closed_status, not $status"
      cmp -s "$work/closed_out" "$work/out" || fail "$closed: stdout differs from $open's"
      cmp -s "$work/closed_err" "$work/err" || fail "$closed: stderr differs from $open's"
      echo "ok row: $closed"
    done <<'ROWS'
2>&- 2>/dev/null
<&- </dev/null
<&-_2>&- </dev/null_2>/dev/null
ROWS
    ;;
  unwritable_stderr_is_a_failure)
    # An explanation or a warning that cannot be written ends the run with status 1; stdout is
    # the same as when stderr takes it all.
    cp "$shipped_elements" .
    explained_session
    "$program" -noprompt --explain <"$work/in" >"$work/whole" 2>/dev/null
    "$program" -noprompt --explain <"$work/in" >"$work/out" 2>/dev/full
    status=$?
    [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
    cmp -s "$work/whole" "$work/out" || fail "stdout differs from a run whose stderr takes it all"
    ;;
  names_from_outside_are_escaped)
    # Rows of a name that reaches stderr from outside: a link's target, the folder the program is
    # installed in, an argument, a session file's name. Control bytes show as ^X, bytes above
    # ASCII as \xXX.
    hostile=$'x\e]0;PWNED\a\e[31mRED\e[2J\xc2\x9b'
    shown='x^[]0;PWNED^G^[[31mRED^[[2J\xC2\x9B'
    ln -s "$hostile" elements.csv
    "$program" -noprompt </dev/null >/dev/null 2>"$work/err"
    status=$?
    expect 0 "molvane: warning: cannot read elements.csv: a symbolic link whose target is missing ($shown)$consequence"
    rm elements.csv
    mkdir -p "$work/$hostile/bin" "$work/$hostile/share/molvane"
    cp "$program" "$work/$hostile/bin/molvane"
    printf '"element_name","atomic_symbol","elneg"\n' >"$work/$hostile/share/molvane/elements.csv"
    "$work/$hostile/bin/molvane" -noprompt </dev/null >/dev/null 2>"$work/err"
    status=$?
    expect 0 "molvane: warning: $work/$shown/bin/../share/molvane/elements.csv has no element rows$consequence"
    cp "$shipped_elements" .
    "$program" -noprompt "$hostile" </dev/null >/dev/null 2>"$work/err"
    status=$?
    expect 0 "molvane: warning: ignoring argument '$shown' (see molvane --help)"
    "$program" --session "$hostile" </dev/null >/dev/null 2>"$work/err"
    status=$?
    expect 1 "molvane: cannot read session file '$shown': No such file or directory"
    ;;
  end_of_input_is_not_a_failure)
    cp "$shipped_elements" .
    printf 'input H' >"$work/in"
    "$program" <"$work/in" >"$work/out" 2>"$work/err"
    status=$?
    expect 0 ""
    ;;
  no_table_anywhere)
    expect_table_warning "$no_table_warning"
    ;;
  table_a_directory)
    mkdir elements.csv
    expect_table_warning "molvane: warning: cannot read elements.csv: not a regular file$consequence"
    ;;
  table_a_fifo)
    mkfifo elements.csv
    expect_table_warning "molvane: warning: cannot read elements.csv: not a regular file$consequence"
    ;;
  table_a_link_to_dev_zero)
    ln -s /dev/zero elements.csv
    expect_table_warning "molvane: warning: cannot read elements.csv: not a regular file$consequence"
    ;;
  table_a_dangling_link)
    # The working directory's table is the user's, even a link to nothing: it is reported, and the
    # installed table is not used in its place.
    install_into "$work/prefix"
    program="$work/prefix/bin/molvane"
    ln -s missing.csv elements.csv
    expect_table_warning \
      "molvane: warning: cannot read elements.csv: a symbolic link whose target is missing (missing.csv)$consequence"
    ;;
  table_header_only)
    printf '"element_name","atomic_symbol","elneg"\n' >elements.csv
    expect_table_warning "molvane: warning: elements.csv has no element rows$consequence"
    ;;
  table_unreadable)
    cp "$shipped_elements" elements.csv
    chmod 000 elements.csv
    if [ "$(id -u)" -eq 0 ]; then
      program=$(unprivileged_program "$program" "$work") || exit $?
    fi
    expect_table_warning "molvane: warning: cannot read elements.csv: Permission denied$consequence"
    ;;
  table_beyond_memory_limit)
    needs_address_space
    # A sparse file: 512 MiB of NULs on one line, taking no disk space.
    truncate -s 512M elements.csv
    session
    (ulimit -v 262144 && exec "$program" -noprompt) <"$work/in" >"$work/out" 2>"$work/err"
    status=$?
    expect 0 "molvane: warning: cannot read elements.csv: Cannot allocate memory$consequence"
    grep -qx 'Na	1' "$work/out" || fail "the session did not run without a table"
    ;;
  table_loaded_within_memory_limit)
    needs_address_space
    # A table of 200,000 rows loads within some memory limits and not within others; within none
    # may a table that loaded end the session at its first formula. The least limit at which it
    # loads is found by halving, each run checked.
    awk 'BEGIN { print "\"element_name\",\"atomic_symbol\",\"elneg\""
      for (i = 0; i < 200000; i++) printf "\"E%d\",\"Zq%d\",\"1.5\"\n", i, i }' >elements.csv
    printf 'input H 1\nshow\n' >"$work/in"
    # Whether the table loads within the limit (KiB); fails if the session does not run.
    loads_within() {
      (ulimit -v "$1" && exec "$program" -noprompt) <"$work/in" >"$work/out" 2>"$work/err"
      status=$?
      [ "$status" -eq 0 ] && tail -n 1 "$work/out" | grep -qx 'H	1' ||
        fail "within $1 KiB the session ended: status $status, $(cat "$work/err")"
      [ -s "$work/err" ] || return 0
      expect 0 "molvane: warning: cannot read elements.csv: Cannot allocate memory$consequence"
      return 1
    }
    low=16384
    high=1048576
    ! loads_within "$low" || fail "the table loads within $low KiB: too small to test"
    loads_within "$high" || fail "the table does not load within $high KiB"
    while [ $((high - low)) -gt 1024 ]; do
      middle=$(((low + high) / 2))
      if loads_within "$middle"; then high=$middle; else low=$middle; fi
    done
    ;;
  installed_from_an_empty_folder)
    install_into "$work/prefix"
    expect_installed_runs "$work/prefix/bin/molvane" "$work/prefix/share/molvane/examples"
    ;;
  installed_relocated)
    install_into "$work/prefix"
    mv "$work/prefix" "$work/moved"
    ln -s "$work/moved/bin/molvane" "$work/linked-molvane"
    expect_installed_runs "$work/linked-molvane" "$work/moved/share/molvane/examples"
    ;;
  installed_manual_page_names_its_prefix)
    # Two prefixes, neither the configured one, one of them staged under DESTDIR: each page names
    # its own data folder and nothing else.
    install_into "$work/first"
    DESTDIR="$work/stage" cmake --install "$build_dir" --prefix /opt/molvane-second >/dev/null ||
      fail "cmake --install with DESTDIR failed"
    for pair in "$work/first:$work/first" "$work/stage/opt/molvane-second:/opt/molvane-second"; do
      page="${pair%%:*}/share/man/man1/molvane.1"
      data="${pair#*:}/share/molvane"
      grep -q "^\.I $data/elements\.csv\$" "$page" && grep -q "< $data/examples/water\.txt\$" "$page" ||
        fail "$page does not name $data: $(grep -n 'share/molvane' "$page")"
      grep -q "^\.I ${pair#*:}/share/doc/molvane/teaching\.md\$" "$page" ||
        fail "$page does not name its teachers' guide: $(grep -n 'teaching' "$page")"
      named=$(grep -oE '[^ ]*/share/molvane' "$page" | grep '^/' | sort -u)
      [ "$named" = "$data" ] || fail "$page names another folder: $named"
    done
    ;;
  debian_package_unpacked)
    command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing"
    command -v dpkg-shlibdeps >/dev/null || skip "dpkg-shlibdeps (dpkg-dev) is missing"
    (cd "$build_dir" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
      { cat "$work/cpack.log"; fail "cpack failed"; }
    deb=$(ls "$work"/package/molvane_*_*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || fail "no molvane_<version>_<arch>.deb"
    dpkg-deb -x "$deb" "$work/unpacked"
    prefix=$(dirname "$(dirname "$(find "$work/unpacked" -path '*/bin/molvane')")")
    for packaged in share/molvane/elements.csv share/man/man1/molvane.1.gz \
      share/doc/molvane/copyright share/doc/molvane/changelog.gz; do
      [ -f "$prefix/$packaged" ] || fail "the package lacks $packaged"
    done
    expect_installed_runs "$prefix/bin/molvane" "$prefix/share/molvane/examples"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
