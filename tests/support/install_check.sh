#!/bin/bash
# Installs the build into a scratch prefix: the application directory gets the
# program, its files and the sample form; a second install keeps the form a
# user has put there in its place.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
app=$prefix/velmora
for f in velmora help.html form_layout.json form_scan.png; do
  [ -e "$app/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
echo '{"mine": true}' > "$app/form_layout.json"
cmake --install "$build" --prefix "$prefix" >/dev/null
grep -q mine "$app/form_layout.json" || { echo "the user's layout was replaced" >&2; exit 1; }
# The Debian package's layout is its own component, not part of this one.
for d in bin share; do
  [ ! -e "$prefix/$d" ] || { echo "a plain install wrote $prefix/$d" >&2; exit 1; }
done
echo "install lays out $app"
