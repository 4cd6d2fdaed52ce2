#!/usr/bin/env bash
# Installs the build into a scratch prefix and runs an installed example from the installed data
# folder, comparing its output (build date masked) with the expected one.
#   check_install.sh BUILD_DIR EXPECTED_STDOUT
set -eu
build_dir=$1
expected=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for installed in bin/molvane share/molvane/elements.csv share/man/man1/molvane.1; do
  [ -f "$prefix/$installed" ] || { echo "missing $installed"; exit 1; }
done
cd "$prefix/share/molvane"
"$prefix/bin/molvane" -noprompt <examples/salt.txt >"$prefix/out"
sed '6s/^Build Date: .*$/Build Date: */' "$prefix/out" | diff - "$expected"
echo "installed program ran examples/salt.txt as expected"
