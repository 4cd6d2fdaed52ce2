#!/usr/bin/env bash
# Types at the program in a real terminal (tmux) and checks what the screen shows: line editing,
# history, completion, prompts for the rest of a command, Ctrl-C and Ctrl-D, and the hints on
# standard error (the guidance cases too, which the page's tests type alike), with the shipped
# element table unless a case brings its own.
#   run_terminal.sh PROGRAM CASE
set -u
program=$(realpath "$1")
case_name=$2
root="$(cd "$(dirname "$0")/../.." && pwd)"
command -v tmux >/dev/null || { echo "skipped: tmux is missing"; exit 77; }

work=$(mktemp -d)
socket="$work/tmux.socket"
export TMUX_TMPDIR=$work
t() { tmux -u -S "$socket" "$@"; }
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
# Waits (at most 10 s) until a line anywhere on the screen matches, the prompt scrolled away or not.
wait_for_anywhere() {
  for _ in $(seq 100); do
    t capture-pane -p -t molvane | grep -Eq "$1" && return 0
    sleep 0.1
  done
  fail "no line matched: $1"
}
# Types keys, then waits for the screen's last line to match. The screen before the keys may match
# already (a prompt before a command typed at it), so it waits first for the keys to show, for up
# to 2 s: a key may also change nothing on the screen.
type_keys() {
  local pattern=$1 before
  shift
  before=$(t capture-pane -p -t molvane)
  t send-keys -t molvane "$@"
  for _ in $(seq 20); do
    [ "$(t capture-pane -p -t molvane)" != "$before" ] && break
    sleep 0.1
  done
  wait_for_last_line "$pattern"
}
expect_screen() {
  diff <(screen) - >"$work/diff" || { cat "$work/diff"; fail "the screen differs"; }
}

# The guidance cases, shared with the page's tests: each is typed into a fresh program, a line at
# a time, and the hints on the screen must be the case's.
prompt_line='^[a-z][a-z :,]*> ?$'
# The whole history, wrapped lines joined, trailing blanks dropped.
history() { t capture-pane -p -J -S - -t molvane | sed 's/ *$//'; }
run_guidance_case() {
  if [ "${#rows[@]}" -gt 0 ]; then
    {
      echo '"element_name","atomic_symbol","elneg"'
      printf '"%s","%s","%s"\n' "${rows[@]}"
    } >"$work/elements.csv"
  else
    cp "$root/elements.csv" "$work/"
  fi
  t kill-session -t molvane 2>/dev/null
  t new-session -d -s molvane -x 200 -y 50 "cd '$work' && '$program'; sleep 60"
  wait_for_last_line '^molvane>$'
  local line prompts
  for line in "${typed[@]}"; do
    prompts=$(history | grep -Ec '^[a-z][a-z :,]*>( |$)')
    t send-keys -t molvane -l "$line"
    t send-keys -t molvane Enter
    for _ in $(seq 100); do
      [ "$(history | grep -Ec '^[a-z][a-z :,]*>( |$)')" -gt "$prompts" ] &&
        [[ "$(history | grep . | tail -n 1)" =~ $prompt_line ]] && break
      sleep 0.1
    done
  done
  diff <(history | grep '^hint: ') <(printf '%s' "$expected") >"$work/diff" ||
    { cat "$work/diff"; fail "case $case_title: the hints differ"; }
  echo "ok: case $case_title"
}
if [ "$case_name" = guidance_cases ]; then
  # Killing the last session ends the server, and a session started while it shuts down finds no
  # server; a second session keeps it up between cases.
  t new-session -d -s keeper 'sleep 3600'
  case_title=""
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ "$line" =~ ^case\ (.*)$ ]]; then
      next_title=${BASH_REMATCH[1]}
      [ -n "$case_title" ] && run_guidance_case
      case_title=$next_title
      rows=()
      typed=()
      expected=""
    elif [[ "$line" =~ ^table\ ([^ ]+)\ ([^ ]+)\ ([^ ]+)$ ]]; then
      rows+=("${BASH_REMATCH[@]:1}")
    elif [[ "$line" == "> "* ]]; then
      typed+=("${line#> }")
    elif [[ "$line" == "hint: "* ]]; then
      expected+="$line"$'\n'
    elif [[ "$line" == "terminal hint: "* ]]; then
      expected+="${line#terminal }"$'\n'
    fi
  done <"$root/tests/guidance_cases.txt"
  [ -n "$case_title" ] && run_guidance_case
  echo "ok: $case_name"
  exit 0
fi

# Each ending signal, sent while a line is being typed, must leave the terminal as the shell had it
# (canonical, echoing), the program ending with the signal's status.
if [ "$case_name" = ending_signals_restore_the_terminal ]; then
  t new-session -d -s keeper 'sleep 3600'
  for signal in TERM:15 QUIT:3 HUP:1; do
    name=${signal%:*}
    t kill-session -t molvane 2>/dev/null
    # The shell's modes after the program, one a line: icanon or -icanon, echo or -echo.
    t new-session -d -s molvane -x 100 -y 40 "cd '$work' && ulimit -c 0; '$program';
      echo \"exit status \$?\"; stty -a | tr ' ;' '\n\n' | grep -xE -- '-?(icanon|echo)'; sleep 60"
    wait_for_last_line '^molvane>$'
    type_keys '^molvane> input H$' 'input H'
    shell=$(t display-message -p -t molvane '#{pane_pid}')
    program_pid=$(cat "/proc/$shell/task/$shell/children")
    kill "-$name" $program_pid
    wait_for_anywhere '^-?echo$'
    modes=$(t capture-pane -p -t molvane | sed -n '/^exit status/,$p' | grep .)
    [ "$modes" = "$(printf 'exit status %d\nicanon\necho' $((128 + ${signal#*:})))" ] ||
      fail "after SIG$name: $modes"
  done
  echo "ok: $case_name"
  exit 0
fi

# A session file's pause at a terminal, with stdout a pipe: the output written before it reaches
# the pipe before the program waits for Enter.
if [ "$case_name" = session_pause_hands_the_output_on_first ]; then
  printf 'input H 1\n#? a pause\nshow\n' >"$work/pause.txt"
  t new-session -d -s molvane -x 100 -y 40 \
    "cd '$work' && '$program' -noprompt --session pause.txt 2>/dev/null | cat >out; touch ended; sleep 60"
  for _ in $(seq 100); do
    grep -q 'add_chem(H)$' "$work/out" 2>/dev/null && break
    sleep 0.1
  done
  grep -q 'add_chem(H)$' "$work/out" || fail "the output before the pause waited for Enter"
  t send-keys -t molvane Enter
  for _ in $(seq 100); do
    [ -e "$work/ended" ] && break
    sleep 0.1
  done
  tail -n 1 "$work/out" | grep -qx $'H\t1' || fail "the session did not go on after Enter"
  echo "ok: $case_name"
  exit 0
fi

# How the program is started, and the screen's last line once it is ready; some cases change them.
launch="'$program'"
ready='^molvane>$'
case "$case_name" in
  nonblocking_terminal_is_waited_on)
    # Some runtimes hand their children a terminal set to O_NONBLOCK.
    launch="perl -MFcntl -e 'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK); exec @ARGV' '$program'"
    ;;
  read_error_is_reported)
    # A background job that ignores SIGTTIN gets EIO from every read of its terminal.
    launch="set -m; trap '' TTIN TTOU; '$program' & wait \$!"
    ready='exit status [0-9]+$'
    ;;
  ctrl_c_during_a_reaction_ends_the_program)
    # The shell outlives the Ctrl-C to report the status; its trap is not inherited.
    launch="trap true INT; '$program'"
    ;;
  typed_non_ascii_is_kept)
    launch="LC_ALL=C.UTF-8 '$program'"
    ;;
  explain_at_the_terminal|explain_says_the_stored_target_once)
    launch="'$program' --explain"
    ;;
  completion_list_escapes_control_bytes)
    printf '"element_name","atomic_symbol","elneg"\n"Hydrogen","H","2.20"\n"Title","X\033]2;pwned\007","1.00"\n' >"$work/elements.csv"
    ;;
  completion_list_escapes_c1_and_direction_controls)
    # U+009B is CSI, so "<CSI>31m" turns text red where a terminal obeys C1 controls; U+202E
    # shows what follows it right to left.
    printf '"element_name","atomic_symbol","elneg"\n"Hydrogen","H","2.20"\n"Red","Q\302\23331m","1.00"\n"Back","R\342\200\256ab","1.00"\n' >"$work/elements.csv"
    launch="LC_ALL=C.UTF-8 '$program'"
    ;;
  typed_invalid_byte_is_kept)
    launch="LC_ALL=C.UTF-8 '$program'"
    ;;
  session_notes_dim_and_the_pause_waits|session_ctrl_d_at_a_pause_ends_the_input|\
    session_without_line_editing_pauses_too)
    # The second note would set the terminal's title, were it written as it is.
    printf '%s\n' '# A note before the first line' $'# \e]2;pwned\a' 'input H 1' \
      '#? What will show list?' 'remove' 'H' 'show' '# The end of the file' >"$work/lesson.txt"
    launch="'$program' --session lesson.txt"
    ready='^\[press Enter to go on\]$'
    ;;
  ctrl_z_and_fg_draw_the_line_again)
    # A shell with job control, where the program is started as a person would.
    launch="HISTFILE=/dev/null PS1='$ ' bash --norc --noprofile -i"
    ready='^$'
    ;;
esac
t new-session -d -s molvane -x 100 -y 40 \
  "cd '$work' && $launch; echo \"exit status \$?\"; sleep 60"
wait_for_last_line "$ready"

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
  tab_after_a_long_line)
    # libedit moves its buffer as a line grows; completion must not read the old one.
    t send-keys -t molvane -l "$(head -c 8000 /dev/zero | tr '\0' x)"
    type_keys '^molvane>$' Enter 'input NaCl 1' Enter
    type_keys '^molvane> remove ClNa ?$' 'remove Cl' Tab
    type_keys '^molvane>$' Enter 'show' Enter
    screen | tail -n 3 | diff - <(printf 'chemical list:\nname    count\nmolvane>\n') >/dev/null ||
      fail "ClNa was not removed"
    ;;
  nonblocking_terminal_is_waited_on)
    type_keys '^molvane>$' 'input H 1' Enter
    type_keys '^molvane>$' 'show' Enter
    screen | tail -n 2 | grep -Eqx 'H +1' || fail "H was not listed"
    type_keys 'exit status 0$' 'exit' Enter
    ;;
  read_error_is_reported)
    screen_text=$(t capture-pane -p -t molvane)
    grep -q 'molvane: cannot read standard input: Input/output error$' <<<"$screen_text" ||
      fail "the read error was not reported"
    grep -q 'exit status 1$' <<<"$screen_text" || fail "the status was not 1"
    ;;
  typed_non_ascii_is_kept)
    # The topic is written back as read.
    type_keys '^molvane>$' 'help é' Enter
    screen | tail -n 2 | head -n 1 | grep -qx 'unknown command: é' || fail "é was not the topic"
    ;;
  completion_list_escapes_control_bytes)
    type_keys '^molvane> input$' 'input ' Tab Tab
    screen | grep -Eqx 'H +X\^\[\]2;pwned\^G' || fail "the symbols were not listed escaped"
    [ "$(t display-message -p -t molvane '#{pane_title}')" != pwned ] ||
      fail "a listed symbol set the terminal's title"
    ;;
  completion_list_escapes_c1_and_direction_controls)
    type_keys '^molvane> input$' 'input ' Tab Tab
    screen | grep -Eqx 'H +Q<U\+009B>31m +R<U\+202E>ab' || fail "the symbols were not listed escaped"
    ;;
  typed_invalid_byte_is_kept)
    # 0xE9 is no character in UTF-8: it reaches the program as typed, and so does the C after it.
    t send-keys -t molvane -l 'input Na'
    t send-keys -t molvane -H e9
    t send-keys -t molvane -l 'Cl 1'
    type_keys '^molvane>$' Enter
    screen | grep -q '^intpu> add_chem(ClNa' || fail "NaCl lost a letter"
    type_keys '^molvane>$' 'remove ClNa' Enter
    screen | tail -n 2 | head -n 1 | grep -qx 'chemcial not found...' ||
      fail "the byte typed was not kept in the name"
    t send-keys -t molvane -l 'remove ClNa'
    t send-keys -t molvane -H e9
    type_keys '^molvane>$' Enter 'show' Enter
    screen | tail -n 3 | diff - <(printf 'chemical list:\nname    count\nmolvane>\n') >/dev/null ||
      fail "the name with its byte was not removed"
    ;;
  ctrl_z_and_fg_draw_the_line_again)
    t send-keys -t molvane -l "'$program'"
    type_keys '^molvane>$' Enter
    type_keys '^molvane>$' 'input NaCl 1' Enter
    type_keys '^molvane> remove Cl$' 'remove Cl'
    t send-keys -t molvane C-z
    wait_for_anywhere 'Stopped'
    t send-keys -t molvane 'fg' Enter
    # The prompt and the line typed so far are drawn again, and the editor's keys work again.
    wait_for_last_line '^molvane> remove Cl$'
    type_keys '^molvane> remove ClNa ?$' Tab
    type_keys '^molvane>$' Enter 'show' Enter
    screen | tail -n 3 | diff - <(printf 'chemical list:\nname    count\nmolvane>\n') >/dev/null ||
      fail "ClNa was not removed"
    ;;
  session_notes_dim_and_the_pause_waits)
    # Each note stands dim before the prompt of the line after it, its controls shown, not obeyed.
    for note in '# A note before the first line' '# ^[]2;pwned^G' '#? What will show list?'; do
      t capture-pane -p -e -t molvane | grep -qF "$note" || fail "not shown: $note"
    done
    t capture-pane -p -e -t molvane | grep -qF $'\e[2m# A note before the first line' ||
      fail "the first note is not dim"
    [ "$(t display-message -p -t molvane '#{pane_title}')" != pwned ] || fail "a note set the title"
    # Nothing after the pause is typed until Enter.
    sleep 1
    screen | tail -n 1 | grep -qx '\[press Enter to go on\]' || fail "the pause did not wait"
    type_keys '^molvane>$' Enter
    expect_screen <<'SCREEN'
molvane> input H 1
please enter a chemical...
ex: CO2 for carbon dioxide...
input> please enter the number of them you have...
intpu> add_chem(H)
#? What will show list?
[press Enter to go on]
molvane> remove
remove: name> H
molvane> show
chemical list:
name    count
# The end of the file
molvane>
SCREEN
    # Then the person types, with the file's lines in the history and completion at hand.
    type_keys '^molvane>$' 'input O 1' Enter
    type_keys '^molvane> show$' Up Up
    type_keys '^molvane> remove O ?$' C-u 'rem' Tab 'O'
    type_keys '^molvane>$' Enter
    t send-keys -t molvane 'show' Enter
    # The file's own show listed once; this one lists again.
    for _ in $(seq 100); do
      [ "$(screen | grep -c '^chemical list:$')" -eq 2 ] && [[ "$(screen | tail -n 1)" == molvane\> ]] && break
      sleep 0.1
    done
    screen | tail -n 3 | diff - <(printf 'chemical list:\nname    count\nmolvane>\n') >/dev/null ||
      fail "O was not removed"
    ;;
  session_without_line_editing_pauses_too)
    # The program built without libedit: the same notes and pause, each line shown after its
    # prompt; the Enter typed at the pause leaves its empty line.
    t capture-pane -p -e -t molvane | grep -qF $'\e[2m#? What will show list?' || fail "the pause is not dim"
    screen_text=$(t capture-pane -p -t molvane)
    grep -qxF '# ^[]2;pwned^G' <<<"$screen_text" || fail "a note's controls were not shown"
    [ "$(t display-message -p -t molvane '#{pane_title}')" != pwned ] || fail "a note set the title"
    sleep 1
    screen | tail -n 1 | grep -qx '\[press Enter to go on\]' || fail "the pause did not wait"
    type_keys '^molvane>$' Enter
    type_keys '^molvane>$' 'input O 1' Enter
    wait_for_anywhere '^intpu> add_chem\(O\)$'
    type_keys '^molvane>$' 'show' Enter
    wait_for_anywhere '^O +1$'
    expect_screen <<'SCREEN'
molvane> input H 1
please enter a chemical...
ex: CO2 for carbon dioxide...
input> please enter the number of them you have...
intpu> add_chem(H)
#? What will show list?
[press Enter to go on]

molvane> remove
H
molvane> show
chemical list:
name    count
# The end of the file
molvane> input O 1
please enter a chemical...
ex: CO2 for carbon dioxide...
input> please enter the number of them you have...
intpu> add_chem(O)
molvane> show
chemical list:
name    count
O       1
molvane>
SCREEN
    ;;
  session_ctrl_d_at_a_pause_ends_the_input)
    type_keys 'exit status [0-9]+$' C-d
    screen | tail -n 1 | grep -qx 'exit status 0' || fail "the program did not end with status 0"
    screen | grep -q '^molvane> remove' && fail "a line after the pause was typed"
    ;;
  remove_asks_for_its_name)
    type_keys '^remove: name>$' 'remove' Enter
    type_keys '^molvane>$' 'H' Enter
    screen | tail -n 2 | head -n 1 | grep -qx 'chemcial not found...' || fail "H was not the name"
    ;;
  react_asks_for_its_target)
    type_keys '^react: target>$' 'react' Enter
    type_keys '^react: more names, or end>$' 'H2O' Enter
    ;;
  react_asks_for_more_names)
    type_keys '^react: more names, or end>$' 'react H2O H O' Enter
    # A leading blank, so that tmux does not take the word for its End key.
    type_keys '^molvane>$' ' end' Enter
    ;;
  help_asks_for_its_topic)
    type_keys '^help: topic>$' 'help ' Enter
    type_keys '^molvane>$' 'show' Enter
    screen | tail -n 3 | head -n 2 | diff - <(printf '"show"\n- displays the chemicals in the chemial list\n') ||
      fail "show was not the topic"
    ;;
  empty_line_shows_the_prompt_again)
    type_keys '^molvane>$' Enter
    type_keys '^input>$' 'input' Enter Enter
    expect_screen <<'SCREEN'
molvane>
molvane> input
please enter a chemical...
ex: CO2 for carbon dioxide...
input>
input>
SCREEN
    ;;
  tab_completes_help_without_a_blank)
    type_keys '^molvane> help$' 'he' Tab
    type_keys '^molvane>$' Enter
    screen | grep -qx 'help -- show help information.' || fail "Enter did not give the summary"
    ;;
  ctrl_c_discards_the_line)
    type_keys '^molvane>$' 'input H 1' Enter
    type_keys '^molvane> input He$' 'input He'
    type_keys '^molvane>$' C-c
    type_keys '^molvane>$' 'show' Enter
    expect_screen <<'SCREEN'
molvane> input H 1
please enter a chemical...
ex: CO2 for carbon dioxide...
input> please enter the number of them you have...
intpu> add_chem(H)
molvane> input He^C
molvane> show
chemical list:
name    count
H       1
molvane>
SCREEN
    ;;
  ctrl_c_during_a_reaction_ends_the_program)
    t send-keys -t molvane 'input H 1000000 input Cl 1000000 react X H Cl end' Enter
    wait_for_anywhere '^num_reactions=1$'
    t send-keys -t molvane C-c
    # The terminal throws away the output it still holds at Ctrl-C, which can end between a
    # line's carriage return and its newline: the shell's line then overwrites that line's start,
    # and the rest of it stays on the screen after the status.
    wait_for_anywhere 'exit status 130([^0-9]|$)'
    ;;
  ctrl_d_leaves_a_clean_line)
    type_keys 'exit status [0-9]+$' C-d
    expect_screen < <(printf 'molvane>\nexit status 0\n')
    ;;
  hint_on_a_formula_without_symbols)
    type_keys '^molvane>$' 'input nacl 2' Enter
    screen | grep -qx "hint: no element symbol in 'nacl' (symbols are case-sensitive: NaCl)" ||
      fail "no hint on nacl"
    ;;
  hint_on_a_count_that_is_no_number)
    type_keys '^molvane>$' 'input CO2 x' Enter
    screen | grep -qx "hint: the count 'x' is not a number, so CO2 was added with count 0; remove CO2 takes it back" ||
      fail "no hint on the count"
    ;;
  hint_on_a_name_not_in_canonical_form)
    type_keys '^molvane>$' 'input NaCl 1' Enter
    type_keys '^molvane>$' 'remove NaCl' Enter
    screen | tail -n 3 | head -n 2 | diff - <(printf 'chemcial not found...\nhint: the list writes NaCl as ClNa (symbols in alphabetical order); type: remove ClNa\n') ||
      fail "no hint on NaCl"
    ;;
  hint_on_a_misspelt_command)
    type_keys '^molvane>$' 'shwo' Enter
    screen | tail -n 2 | head -n 1 | grep -qx 'hint: did you mean show?' || fail "no hint on shwo"
    ;;
  hint_on_what_react_dropped)
    type_keys '^molvane>$' 'input H 2 input O 1 input Na 1 input Cl 1 input He 1 input Ne 1' Enter
    type_keys '^molvane>$' 'react H2O H O end' Enter
    history | grep -qx 'hint: react dropped what was not named among the chemicals to react: Na, Cl, He, and 1 more (4 in all)' ||
      fail "no hint on what react dropped"
    ;;
  hint_on_a_target_not_written_as_stored)
    # The salt session: ClNa forms at once, but NaCl as written never does.
    type_keys '^molvane>$' 'input Na 2' Enter 'input Cl 2' Enter
    type_keys '^molvane>$' 'react NaCl Na Cl end' Enter
    screen | tail -n 4 | head -n 3 | diff - <(printf '%s\n' \
      'hint: the list writes NaCl as ClNa (symbols in alphabetical order); type: react ClNa Na Cl end' \
      'hint: ClNa was formed at formation 1: a target written ClNa is reached there' \
      'hint: molvane --explain tells why each formation happened') ||
      fail "no hints on the target NaCl"
    ;;
  hints_never_point_the_wrong_way)
    # W, At and Er are symbols, but water is a name; show is a command; iron has a symbol. Each
    # entry added with the value 0 is named with the command that takes it back.
    type_keys '^molvane>$' 'input water 2' Enter
    type_keys '^molvane>$' 'input show 1' Enter
    type_keys '^molvane>$' 'input iron 1' Enter
    screen | grep '^hint: ' | diff - <(printf '%s\n' \
      "hint: no element symbol in 'water' (water is H2O)" \
      "hint: 'water' went into the list as aewrt, with the value 0; remove aewrt takes it back" \
      'hint: show is a command; input wanted a formula here' \
      "hint: 'show' went into the list as owsh, with the value 0; remove owsh takes it back" \
      "hint: no element symbol in 'iron' (the symbol of Iron is Fe)" \
      "hint: 'iron' went into the list as iron, with the value 0; remove iron takes it back") ||
      fail "the hints differ"
    ;;
  explain_at_the_terminal)
    type_keys '^molvane>$' 'input H 2 input O 1 react H2O H O end' Enter
    # The prompt before the command matches too: wait for the outcome itself.
    wait_for_anywhere '^Target H2O reached after 2 formations\.$'
    history | grep -E '^[0-9]+\. |^Target ' | diff - <(printf '%s\n' \
      '1. H (2.20) + O (3.44): d = 1.24, polar covalent in this model (0.5 < d < 2.1) → HO (sum 5.64). The textbook rule of thumb for two elements agrees: polar covalent.' \
      '2. H (2.20) + HO (sum 5.64 = H 2.20 + O 3.44): d = 3.44, ionic in this model (d > 2.0) → H2O (sum 2.20)  ★ target. Chemistry gives a compound no electronegativity: HO'"'"'s number is this model'"'"'s sum. The ionic pass takes a second unit from the later of the two, HO: 1 → -1. HO fell to -1: counts in this model can go below 0, and atoms are not conserved. H2O (sum 2.20 = H 2.20, the rest not counted): this model'"'"'s scan of a formula stops at a digit inside it, or at a symbol the table does not hold.' \
      'Target H2O reached after 2 formations.') ||
      fail "the reaction was not explained"
    ;;
  explain_says_the_stored_target_once)
    # The explanation says when ClNa formed; the hints leave that to it.
    type_keys '^molvane>$' 'input Na 2 input Cl 2 react NaCl Na Cl end' Enter
    wait_for_anywhere '^hint: the list writes NaCl as ClNa'
    history | grep -c 'was formed at formation 1' | grep -qx 1 ||
      fail "the stored target's formation was not said once"
    history | grep -qx 'hint: the list writes NaCl as ClNa (symbols in alphabetical order); type: react ClNa Na Cl end' ||
      fail "the stored-form hint is missing"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
