#!/usr/bin/env bash
# molvane --session FILE through pipes and files: the program's output is that of the file's lines
# piped in without its notes, the notes stand on standard error in their order, standard input
# follows the file, a pause does not wait, and a file that cannot be used stops the run before it
# starts. Session files are generated here; the examples are replayed too.
#   run_session.sh PROGRAM CASE
set -u
program=$1
case_name=$2
root="$(cd "$(dirname "$0")/../.." && pwd)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/elements.csv" "$work/"
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Session files that stretch the format: line ends, blank lines, a # that is not a note, pauses
# with and without words, a help topic read across a note, and lines after the file from stdin.
printf '# CR LF line ends\r\ninput Na 2\r\n#? and a pause\r\ninput Cl 2\r\nreact ClNa Na Cl end\r\nshow\r\n' >crlf.txt
printf '\n\n# blank lines around\n\ninput H 4\n\n\ninput O 2\n\nshow\n\n' >blank_lines.txt
printf '# no newline at the end\ninput H 1\nshow' >no_last_newline.txt
printf '# the note ends the file\nshow\n#? last words' >note_last.txt
printf 'input H 2 # two\n #not a note\n\t#? nor this\nshow\n' >hash_inside.txt
printf '#?\nhelp \n# the topic comes after this note\nshow\n#?\nhelp\n' >help_across_a_note.txt
printf '' >empty.txt
printf '#\n#?\n# only notes\n' >only_notes.txt
edge_files=(crlf.txt blank_lines.txt no_last_newline.txt note_last.txt hash_inside.txt
  help_across_a_note.txt empty.txt only_notes.txt)

# The file without its notes: what the program reads without --session.
without_notes() { sed '/^#/d' "$1"; }
# Its lines, each ended as a line typed is: what comes before standard input.
lines_without_notes() { without_notes "$1" | sed '$a\'; }
# The notes of a file, as they are written on standard error: without their line ends.
notes_of() { grep -a '^#' "$1" | sed 's/\r$//'; }

# replay FILE STDIN ARGS...: --session FILE against FILE's lines piped in, then STDIN, alike.
replay() {
  local file=$1 stdin=$2
  shift 2
  "$program" "$@" --session "$file" <"$stdin" >session.out 2>session.err
  local status=$?
  if [ -s "$stdin" ]; then
    { lines_without_notes "$file"; cat "$stdin"; } | "$program" "$@" >piped.out 2>piped.err
  else
    without_notes "$file" | "$program" "$@" >piped.out 2>piped.err
  fi
  local what="$file with ${*:-no options}"
  [ "$status" -eq 0 ] || fail "$what: exit status $status"
  cmp -s session.out piped.out || { diff session.out piped.out | head -10; fail "$what: stdout differs"; }
  grep -av '^#' session.err | cmp -s - piped.err ||
    { diff <(grep -av '^#' session.err) piped.err | head -10; fail "$what: stderr differs beside the notes"; }
  grep -a '^#' session.err | cmp -s - <(notes_of "$file") ||
    { diff <(grep -a '^#' session.err) <(notes_of "$file") | head -10; fail "$what: the notes differ"; }
}

case "$case_name" in
  replays_as_its_lines_piped_in)
    for file in "$root"/examples/*.txt "$root"/examples/lessons/*.txt "${edge_files[@]}"; do
      for options in "-noprompt" "" "--explain"; do
        # shellcheck disable=SC2086
        replay "$file" /dev/null $options
      done
    done
    ;;
  goes_on_with_standard_input)
    printf 'input NaCl 1\nshow\nremove ClNa\nshow\n' >typed_after.txt
    for file in "${edge_files[@]}"; do
      replay "$file" typed_after.txt
      replay "$file" typed_after.txt -noprompt --explain
    done
    # A file read from a pipe, as a shell's process substitution gives it.
    "$program" -noprompt --session <(printf '# from a pipe\ninput H 1\n') <typed_after.txt >session.out 2>session.err
    { printf 'input H 1\n'; cat typed_after.txt; } | "$program" -noprompt >piped.out 2>/dev/null
    cmp -s session.out piped.out || fail "a session file read from a pipe"
    [ "$(cat session.err)" = "# from a pipe" ] || fail "the note of a piped session file: $(cat session.err)"
    ;;
  pause_does_not_wait_in_a_pipe)
    # Standard input stays open and empty: a pause that read it would wait until the timeout.
    printf '#? first\ninput H 1\n#? second\nshow\nexit\n' >pauses.txt
    exec {held}< <(sleep 60)
    sleeper=$!
    timeout 20 "$program" -noprompt --session pauses.txt <&"$held" >session.out 2>session.err
    status=$?
    kill "$sleeper"
    exec {held}<&-
    [ "$status" -eq 0 ] || fail "exit status $status (124: it waited)"
    [ "$(cat session.err)" = "$(printf '#? first\n#? second')" ] || fail "the pauses' notes: $(cat session.err)"
    tail -n 3 session.out | cmp -s - <(printf 'chemical list:\nname\tcount\nH\t1\n') || fail "the session did not run"
    ;;
  example_notes_hold_no_command)
    # Piped in without --session, or typed whole by a page, a note's words are commands' words:
    # none may name a command, or the session would run it (an exit in a note would end it).
    for file in "$root"/examples/*.txt "$root"/examples/lessons/*.txt; do
      while IFS= read -r word; do
        fail "$(basename "$file"): the note word '$word' names a command"
      done < <(grep -a '^#' "$file" | tr -s ' \t\r' '\n\n\n' |
        grep -E '^(input|react|remove|delete|help|info)|^(show|clear|exit|quit)$')
    done
    ;;
  refuses_what_it_cannot_use)
    mkdir folder.txt
    printf '# Le\xe7on\nshow\n' >latin1.txt
    printf '# note\nshow\0\n' >nul.txt
    printf '\xff\xfe#\0 \0' >utf16.txt
    printf 'input H 1\nshow\n' >typed.txt
    # One case a line: the arguments, then after | the one line expected on standard error.
    while IFS='|' read -r arguments expected; do
      # shellcheck disable=SC2086
      "$program" $arguments <typed.txt >out 2>err
      status=$?
      [ "$status" -eq 1 ] || fail "$arguments: exit status $status, expected 1"
      [ -s out ] && fail "$arguments: wrote to stdout: $(head -c 200 out)"
      [ "$(cat err)" = "$expected" ] || fail "$arguments: stderr is $(cat err)"
    done <<'CASES'
--session missing.txt|molvane: cannot read session file 'missing.txt': No such file or directory
-noprompt --session folder.txt|molvane: cannot read session file 'folder.txt': Is a directory
--session latin1.txt --explain|molvane: session file 'latin1.txt' is not plain text (line 1, byte 5 is not UTF-8); save it as plain text in UTF-8
--session nul.txt|molvane: session file 'nul.txt' is not plain text (line 2, byte 12 is NUL); save it as plain text in UTF-8
--session utf16.txt|molvane: session file 'utf16.txt' is not plain text (line 1, byte 1 is not UTF-8); save it as plain text in UTF-8
-noprompt --session|molvane: --session needs a file: molvane --session FILE
--session typed.txt --session typed.txt|molvane: --session is given more than once; give one session file
CASES
    # --help and --version answer without reading the file.
    "$program" --session missing.txt --help >out 2>err || fail "--help with a missing session file failed"
    [ -s err ] && fail "--help with a missing session file said: $(cat err)"
    head -n 1 out | grep -q '^Usage: molvane ' || fail "--help did not answer"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: $case_name"
