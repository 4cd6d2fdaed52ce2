#!/usr/bin/env bash
# Feeds the program one kind of hostile input and checks that it ends normally (exit status 0)
# with the output the program defines for it. Inputs are generated here, deterministically.
#   run_hostile.sh PROGRAM CASE
set -u
program=$1
case_name=$2
shipped_elements="$(cd "$(dirname "$0")/../.." && pwd)/elements.csv"
source "$(dirname "$0")/../unprivileged.sh"

work=$(mktemp -d)
chmod 755 "$work"
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/run" "$work/reference"
chmod 755 "$work/run" "$work/reference"

fail() {
  echo "FAIL: $*"
  exit 1
}

# run DIR STDIN_FILE OUT_FILE: runs the program without prompts in DIR; fails on a non-zero status.
run() {
  (cd "$1" && "$program" -noprompt <"$2" >"$3" 2>"$3.err")
  local status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
}

# The output without the banner (its first ten lines).
body() { tail -n +11 "$1"; }

# Deterministic pseudo-random bytes.
junk() { openssl enc -aes-128-ctr -nosalt -pass pass:molvane -pbkdf2 </dev/zero 2>/dev/null | head -c "$1"; }

expect_body() {
  local expected=$1 actual=$2
  cmp -s <(body "$actual") "$expected" || {
    diff <(body "$actual" | head -c 2000 | cat -A) <(head -c 2000 "$expected" | cat -A) | head -20
    fail "output differs"
  }
}

# Runs the same stdin with the given elements.csv in place and with no elements.csv at all:
# a table that loads nothing must behave exactly like a missing one.
expect_like_no_table() {
  local stdin=$1
  run "$work/run" "$stdin" "$work/out"
  run "$work/reference" "$stdin" "$work/ref"
  cmp -s <(body "$work/out") <(body "$work/ref") || fail "output differs from a run without a table"
}

# expect_last_lines N FORMAT: the last N lines of the output are the printf FORMAT.
expect_last_lines() {
  tail -n "$1" "$work/out" | cmp -s - <(printf "$2") || { tail -n "$1" "$work/out"; fail "wrong ending"; }
}

table_session() {
  printf 'input NaCl 1\ninput H 1\nreact ClH H ClNa end\nshow\n' >"$work/in"
}

case "$case_name" in
  huge_word)
    { head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' 'x'; printf '\nshow\n'; } >"$work/in"
    run "$work/run" "$work/in" "$work/out"
    printf '*** bad menu choice...\nenter  character to continue...\nchemical list:\nname\tcount\n' \
      >"$work/expected"
    expect_body "$work/expected" "$work/out"
    ;;
  nul_and_high_bytes)
    printf 'sh\0ow\ninput H\0O 3\ninput \303\251H 2\nhelp \0x\nshow\nremove \0HO\nshow\n' >"$work/in"
    run "$work/run" "$work/in" "$work/out"
    {
      printf '*** bad menu choice...\nenter  character to continue...\n'
      printf 'please enter a chemical...\nex: CO2 for carbon dioxide...\ninput> '
      printf 'please enter the number of them you have...\nintpu> add_chem(\0HO)\n'
      printf 'please enter a chemical...\nex: CO2 for carbon dioxide...\ninput> '
      printf 'please enter the number of them you have...\nintpu> add_chem(H\251\303)\n'
      printf 'unknown command: \0x\n'
      printf 'chemical list:\nname\tcount\n\0HO\t3\nH\251\303\t2\n'
      printf 'chemical list:\nname\tcount\nH\251\303\t2\n'
    } >"$work/expected"
    expect_body "$work/expected" "$work/out"
    ;;
  binary_junk)
    junk $((4 * 1024 * 1024)) >"$work/in"
    run "$work/run" "$work/in" "$work/out"
    head -n 1 "$work/out" | grep -qx '>>>Molvane' || fail "no banner"
    ;;
  count_bounds)
    printf 'input H 2147483647\ninput H 1\ninput O -2147483648\ninput O -1\ninput O 2147483647\n' >"$work/in"
    printf 'input O 2\ninput C 99999999999999999999\ninput C -99999999999999999999\ninput C 2\n' >>"$work/in"
    printf 'input N -2147483649\ninput N 2147483647\nshow\n' >>"$work/in"
    run "$work/run" "$work/in" "$work/out"
    expect_last_lines 5 'chemical list:\nname\tcount\nH\t2147483647\nO\t1\nC\t1\n'
    ;;
  huge_subscripts)
    printf 'input H99999999999 1\ninput H2147483647H1 1\ninput H0000000000000000000002 5\nshow\n' >"$work/in"
    run "$work/run" "$work/in" "$work/out"
    expect_last_lines 4 'chemical list:\nname\tcount\nH2147483647\t2\nH2\t5\n'
    ;;
  long_formula)
    {
      printf 'input '
      for _ in $(seq 25000); do printf 'NaCl'; done
      printf ' 1\ninput Q'
      head -c 100000 /dev/zero | tr '\0' 'H'
      printf ' 1\nshow\n'
    } >"$work/in"
    cp "$shipped_elements" "$work/run/"
    run "$work/run" "$work/in" "$work/out"
    expect_last_lines 2 'Cl25000Na25000\t1\nH100000Q\t1\n'
    ;;
  million_formations)
    printf 'input H 1000000\ninput Cl 1000000\nreact NeverFormed H Cl end\nshow\n' >"$work/in"
    cp "$shipped_elements" "$work/run/"
    run "$work/run" "$work/in" "$work/out"
    [ "$(grep -c '^num_reactions=1$' "$work/out")" -eq 1000000 ] || fail "not a million formations"
    expect_last_lines 8 '\n\nunable to react chemicals...\n2 chemical reactions.\nchemical list:\nname\tcount\nH\t1000000\nCl\t1000000\n'
    ;;
  table_is_a_directory)
    mkdir "$work/run/elements.csv"
    table_session
    expect_like_no_table "$work/in"
    ;;
  table_unreadable)
    cp "$shipped_elements" "$work/run/elements.csv"
    chmod 000 "$work/run/elements.csv"
    table_session
    if [ "$(id -u)" -eq 0 ]; then
      program=$(unprivileged_program "$program" "$work") || exit $?
    fi
    expect_like_no_table "$work/in"
    ;;
  table_empty)
    : >"$work/run/elements.csv"
    table_session
    expect_like_no_table "$work/in"
    ;;
  table_single_long_line)
    { printf '"element_name","atomic_symbol","elneg",'; for _ in $(seq 10); do
        head -c $((1024 * 1024)) /dev/zero | tr '\0' 'a' | sed 's/aaaa/"x",/g'; done; } \
      >"$work/run/elements.csv"
    table_session
    expect_like_no_table "$work/in"
    ;;
  table_of_nul_bytes)
    head -c $((1024 * 1024)) /dev/zero >"$work/run/elements.csv"
    table_session
    expect_like_no_table "$work/in"
    ;;
  table_of_junk)
    junk $((1024 * 1024)) >"$work/run/elements.csv"
    table_session
    run "$work/run" "$work/in" "$work/out"
    ;;
  table_of_100000_rows)
    {
      printf '"element_name","atomic_symbol","elneg"\n'
      awk 'BEGIN { for (i = 0; i < 100000; i++) {
        s = "Z"; n = i; for (k = 0; k < 4; k++) { s = s sprintf("%c", 97 + n % 26); n = int(n / 26) }
        printf "\"Element %d\",\"%s\",\"%d.%02d\"\n", i, s, i % 4, i % 100 } }'
      printf '"Hydrogen","H","2.20"\n"Chlorine","Cl","3.16"\n'
    } >"$work/run/elements.csv"
    printf 'input H 1\ninput Cl 1\nreact ClH H Cl end\n' >"$work/in"
    run "$work/run" "$work/in" "$work/out"
    grep -q '^add_chem(ClH)$' "$work/out" && grep -q '^found chemical...$' "$work/out" ||
      fail "the table's last rows were not used"
    ;;
  crlf_input)
    printf 'input NaCl 2\r\nhelp show\r\nremove X\r\nshow\r\nreact ClNa ClNa end\r\n' >"$work/crlf"
    tr -d '\r' <"$work/crlf" >"$work/lf"
    run "$work/run" "$work/crlf" "$work/out"
    run "$work/reference" "$work/lf" "$work/ref"
    cmp -s <(body "$work/out") <(body "$work/ref") || fail "CRLF input reads differently"
    ;;
  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
