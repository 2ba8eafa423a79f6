#!/usr/bin/env bash
# Builds the Debian package from an existing build directory (cpack, no
# compiling) and checks it: the paths it installs, its dependencies computed
# from the binary, its desktop entry (desktop-file-validate), its AppStream
# data (appstreamcli validate) and the whole package (lintian: no error; its
# warnings are printed). Usage: check-package.sh BUILD_DIR APP_ID
set -euo pipefail
build=$(cd "$1" && pwd)
id=$2
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

rm -f "$build"/package/velmora_*.deb
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
debs=("$build"/package/velmora_*_amd64.deb)
[ -f "${debs[0]}" ] || { echo "no velmora_<version>_amd64.deb in $build/package" >&2; exit 1; }
deb=${debs[0]}
echo "package: $deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/files"

expected=(
  /usr/bin/velmora
  /usr/share/velmora/help.html /usr/share/velmora/help_fr.html /usr/share/velmora/draft.ico
  /usr/share/velmora/form_layout.json /usr/share/velmora/form_scan.png
  "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
  /usr/share/man/man1/velmora.1.gz
  /usr/share/doc/velmora/copyright /usr/share/doc/velmora/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" "$work/files" || fail "the package does not install $f"
done
# The help pages show their pictures from beside them.
for picture in $(grep -o 'src="[^"]*"' "$work/root/usr/share/velmora/help.html" | sed 's/src="//; s/"$//'); do
  [ -f "$work/root/usr/share/velmora/$picture" ] || fail "help.html shows $picture, which is not installed"
done
outside=$(grep -v -e '^/usr/$' -e '^/usr/bin/' -e '^/usr/share/' -e '^/$' "$work/files" || true)
[ -z "$outside" ] || fail "files outside /usr/bin and /usr/share: $outside"
file "$work/root/usr/bin/velmora" | grep -q 'stripped' && ! file "$work/root/usr/bin/velmora" | grep -q 'not stripped' ||
  fail "the program is not stripped"
for size in 16 256; do
  file "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "$size x $size" ||
    fail "the ${size}x${size} icon is not $size pixels square"
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6widgets6 libsqlite3-0 libcups2; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib"
done

echo "== desktop-file-validate"
desktop-file-validate "$work/root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
echo "== appstreamcli validate"
appstreamcli validate --no-net --pedantic "$work/root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate"
echo "== lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

[ $status -eq 0 ] && echo "package checked: $deb"
exit $status
