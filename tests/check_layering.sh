#!/usr/bin/env bash
# Checks that includes point one way, down: front ends (plain/, terminal/, web/) may use the guide,
# session files (session/) and the core, the guide and session files may use the core, and the
# core (src/) uses only itself. Every include of a project header, quoted or in angle brackets,
# must name a header found in one of the folders its file may use; a header found only in a folder
# above is reported with the file and line.
#   check_layering.sh [ROOT]
set -u
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root" || exit 1

# The folders each folder may include from.
declare -A may_use=(
  [src]="src"
  [guide]="guide src"
  [session]="session src"
  [plain]="plain guide session src"
  [terminal]="terminal guide session src"
  [web]="web guide session src"
)
layers=(src guide session plain terminal web)

# Where the header an include names lives among the layers: beside the including file first, as
# the compiler looks, then in each layer's folder (the include paths).
homes_of() {
  local file=$1 header=$2 layer found=() beside
  beside=$(realpath -m --relative-to="$root" "$(dirname "$file")/$header")
  if [ -e "$beside" ]; then
    echo "${beside%%/*}"
    return
  fi
  for layer in "${layers[@]}"; do
    [ -e "$layer/$header" ] && found+=("$layer")
  done
  echo "${found[*]}"
}

faults=0
checked=0
for layer in "${layers[@]}"; do
  while IFS= read -r file; do
    while IFS=: read -r line_number header; do
      checked=$((checked + 1))
      homes=$(homes_of "$file" "$header")
      [ -z "$homes" ] && continue # a standard or system header
      allowed=no
      for home in $homes; do
        [[ " ${may_use[$layer]} " == *" $home "* ]] && allowed=yes
      done
      if [ "$allowed" = no ]; then
        echo "$file:$line_number: includes $header from $homes/, which $layer/ may not use"
        faults=$((faults + 1))
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]+[>"]' "$file" |
      sed -E 's/^([0-9]+):[^<"]*[<"]([^>"]+)[>"].*/\1:\2/')
  done < <(find "$layer" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done

if [ "$faults" -gt 0 ]; then
  echo "FAIL: $faults include(s) point up a layer"
  exit 1
fi
[ "$checked" -gt 0 ] || { echo "FAIL: no include was checked"; exit 1; }
echo "ok: $checked includes point down"
