#!/usr/bin/env bash
# Makes the Debian package from the build folder and fails on any error or warning lintian finds
# in it, pedantic tags included; overridden tags are ones the package explains.
#   check_debian_package.sh BUILD_DIR
set -u
build_dir=$1
command -v lintian >/dev/null || { echo "skipped: lintian is missing"; exit 77; }
if [ "${MOLVANE_UNDER_SANITIZER:-0}" = 1 ]; then
  echo "skipped: a sanitizer build is not a release"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build_dir" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "FAIL: cpack failed"; exit 1; }
deb=$(ls "$work"/molvane_*_*.deb)

# lintian says on stderr that it runs as root; only its findings, on stdout, count.
lintian -E -I -L '>=pedantic' "$deb" >"$work/findings" 2>"$work/lintian.err"
status=$?
cat "$work/findings"
if [ "$status" -ne 0 ] || grep -q '^[EW]: ' "$work/findings"; then
  cat "$work/lintian.err"
  echo "FAIL: lintian exit status $status"
  exit 1
fi
echo "ok: lintian finds no error or warning"
