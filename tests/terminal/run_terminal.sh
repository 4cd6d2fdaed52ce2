#!/usr/bin/env bash
# Types at the program in a real terminal (tmux) and checks what the screen shows: line editing,
# history, completion and the end of input, with the shipped element table.
#   run_terminal.sh PROGRAM CASE
set -u
program=$(realpath "$1")
case_name=$2
root="$(cd "$(dirname "$0")/../.." && pwd)"
command -v tmux >/dev/null || { echo "skipped: tmux is missing"; exit 77; }

work=$(mktemp -d)
socket="$work/tmux.socket"
export TMUX_TMPDIR=$work
t() { tmux -S "$socket" "$@"; }
trap 't kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$root/elements.csv" "$work/"

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  t capture-pane -p -t molvane
  exit 1
}

# The screen's lines from the first prompt on, trailing blank lines dropped.
screen() { t capture-pane -p -t molvane | sed -n '/^molvane>/,$p' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
# Waits (at most 10 s) until the screen's last line matches the pattern.
wait_for_last_line() {
  for _ in $(seq 100); do
    [[ "$(screen | tail -n 1)" =~ $1 ]] && return 0
    sleep 0.1
  done
  fail "the last line never matched: $1"
}
# Types keys, then waits for the screen's last line to match.
type_keys() {
  local pattern=$1
  shift
  t send-keys -t molvane "$@"
  wait_for_last_line "$pattern"
}
expect_screen() {
  diff <(screen) - >"$work/diff" || { cat "$work/diff"; fail "the screen differs"; }
}

t new-session -d -s molvane -x 100 -y 40 \
  "cd '$work' && '$program'; echo \"exit status \$?\"; sleep 60"
wait_for_last_line '^molvane>$'

case "$case_name" in
  input_dialogue_then_show)
    type_keys '^input> NaCl$' 'input' Enter 'NaCl'
    type_keys '^intpu> 2$' Enter '2'
    type_keys '^molvane> show$' Enter 'show'
    type_keys '^molvane>$' Enter
    expect_screen <<'SCREEN'
molvane> input
please enter a chemical...
ex: CO2 for carbon dioxide...
input> NaCl
please enter the number of them you have...
intpu> 2
add_chem(ClNa)
molvane> show
chemical list:
name    count
ClNa    2
molvane>
SCREEN
    ;;
  up_recalls_the_previous_line)
    type_keys '^molvane>$' 'react H2O H2 O2 end' Enter
    type_keys '^molvane>$' 'show' Enter
    type_keys '^molvane> show$' Up
    type_keys '^molvane> react H2O H2 O2 end$' Up
    ;;
  tab_offers_the_command_words)
    type_keys '^molvane> re$' 're' Tab Tab
    screen | grep -Eq '^react +remove *$' || fail "react and remove were not offered"
    ;;
  tab_completes_a_listed_name)
    type_keys '^molvane>$' 'input NaCl 1' Enter
    type_keys '^molvane> remove ClNa ?$' 'remove Cl' Tab
    type_keys '^molvane>$' Enter 'show' Enter
    screen | tail -n 3 | diff - <(printf 'chemical list:\nname    count\nmolvane>\n') >/dev/null ||
      fail "ClNa was not removed"
    ;;
  ctrl_d_ends_the_input)
    type_keys '^molvane>$' 'input H' Enter '1' Enter
    type_keys 'exit status [0-9]+$' C-d
    screen | tail -n 1 | grep -q 'exit status 0$' || fail "the program did not end with status 0"
    ;;
  two_commands_on_a_line)
    type_keys '^molvane>$' 'input H 2 input O 1' Enter
    type_keys '^molvane>$' 'show' Enter
    expect_screen <<'SCREEN'
molvane> input H 2 input O 1
please enter a chemical...
ex: CO2 for carbon dioxide...
input> please enter the number of them you have...
intpu> add_chem(H)
molvane> please enter a chemical...
ex: CO2 for carbon dioxide...
input> please enter the number of them you have...
intpu> add_chem(O)
molvane> show
chemical list:
name    count
H       2
O       1
molvane>
SCREEN
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
