#!/usr/bin/env bash
# Checks that every link of the Markdown documents resolves: a relative link names a file or
# folder of the tree, and a #fragment names a heading of its document (as its anchor is made from
# the heading's words). Links to other sites are left alone: the tests run offline.
#   check_doc_links.sh [ROOT]
set -u
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root" || exit 1

# The anchors of a document's headings: lower case, punctuation dropped, blanks as hyphens.
anchors_of() {
  sed -n 's/^#\{1,6\} \(.*\)$/\1/p' "$1" | tr '[:upper:]' '[:lower:]' |
    sed -e 's/[^a-z0-9 _-]//g' -e 's/ /-/g'
}

faults=0
links=0
for document in README.md ARCHITECTURE.md CONTRIBUTING.md doc/*.md; do
  [ -e "$document" ] || continue
  # Inline links and images, [text](target) or ![alt](target); code spans are left out first.
  while IFS= read -r target; do
    links=$((links + 1))
    target=${target%% *}
    case "$target" in
      http://* | https://* | mailto:*) continue ;;
    esac
    file=${target%%#*}
    fragment=""
    [[ "$target" == *"#"* ]] && fragment=${target#*#}
    if [ -n "$file" ]; then
      resolved="$(dirname "$document")/$file"
      if [ ! -e "$resolved" ]; then
        echo "$document: $target: no such file"
        faults=$((faults + 1))
        continue
      fi
    else
      resolved=$document
    fi
    if [ -n "$fragment" ] && [[ "$resolved" == *.md ]] &&
      ! anchors_of "$resolved" | grep -qxF -- "$fragment"; then
      echo "$document: $target: no heading makes the anchor #$fragment"
      faults=$((faults + 1))
    fi
  done < <(sed 's/`[^`]*`//g' "$document" | grep -o '\]([^)]*)' | sed 's/^](\(.*\))$/\1/')
done

if [ "$faults" -gt 0 ]; then
  echo "FAIL: $faults link(s) resolve to nothing"
  exit 1
fi
[ "$links" -gt 0 ] || { echo "FAIL: no link was checked"; exit 1; }
echo "ok: $links links resolve"
