#!/usr/bin/env bash
# Makes the Debian package from the build folder and fails on any error or warning lintian finds
# in it, pedantic tags included; overridden tags are ones the package explains. Where the page is
# built, checks that the package installs it and that the web zip holds what it should.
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

# With the page built beside the program, the package installs it, and the web zip holds the
# page, the table, the examples and the teachers' guide, and nothing else.
page="$build_dir/page/molvane.html"
if [ ! -f "$page" ]; then
  echo "the page is not built here: no page to look for"
  exit 0
fi
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/molvane/molvane.html >"$work/packaged.html" ||
  { echo "FAIL: the package lacks /usr/share/molvane/molvane.html"; exit 1; }
cmp -s "$page" "$work/packaged.html" || { echo "FAIL: the packaged page is not the built one"; exit 1; }
echo "ok: the package installs the page"
# The page links to the teachers' guide at ../doc/molvane/teaching.md from where it is installed.
dpkg-deb --fsys-tarfile "$deb" | tar -tf - | grep -qx './usr/share/doc/molvane/teaching.md' ||
  { echo "FAIL: the package lacks the guide the page links to, /usr/share/doc/molvane/teaching.md"; exit 1; }
echo "ok: the package installs the guide the page links to"
(cd "$build_dir" && cpack -G ZIP -B "$work" >"$work/cpack-zip.log" 2>&1) ||
  { cat "$work/cpack-zip.log"; echo "FAIL: cpack -G ZIP failed"; exit 1; }
zip=$(ls "$work"/molvane-*-web.zip) || { echo "FAIL: no molvane-<version>-web.zip"; exit 1; }
(cd "$work" && cmake -E tar tf "$zip") | grep -v '/$' | sort >"$work/zipped"
top=$(basename "$zip" .zip)
{
  echo "$top/elements.csv"
  for example in "$(dirname "$0")"/../examples/*.txt; do echo "$top/examples/$(basename "$example")"; done
  for lesson in "$(dirname "$0")"/../examples/lessons/*.txt; do
    echo "$top/examples/lessons/$(basename "$lesson")"
  done
  echo "$top/molvane.html"
  echo "$top/teaching.md"
} | sort >"$work/expected"
diff "$work/expected" "$work/zipped" || { echo "FAIL: $(basename "$zip") holds other files"; exit 1; }
mkdir "$work/unzipped" && (cd "$work/unzipped" && cmake -E tar xf "$zip")
cmp -s "$page" "$work/unzipped/$top/molvane.html" || { echo "FAIL: the zipped page is not the built one"; exit 1; }
echo "ok: $(basename "$zip") holds the page, the table, the examples and the teachers' guide"
