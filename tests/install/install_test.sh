#!/usr/bin/env bash
# `cmake --install` of the build tree into an empty prefix installs the three programs, which
# run (vimo and vimo-cli find their help pages there), the help pages, a valid desktop entry and
# the icons, and nothing else.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR BINDIR DATADIR
set -euo pipefail
cmake=$1
build_dir=$2
source_dir=$3
bindir=$4
datadir=$5
source "$(dirname "$0")/install_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$(cd "$work" && pwd -P)/prefix
install_into "$build_dir" "$prefix"

version=$("$prefix/$bindir/vimo-cli" --version) || fail "the installed vimo-cli --version failed"
[[ $version == V1.10.0.5 ]] || fail "the installed vimo-cli --version printed '$version'"
[[ -x $prefix/$bindir/vimo ]] || fail "$bindir/vimo was not installed as a program"
version=$("$prefix/$bindir/vimo" --version) || fail "the installed vimo --version failed"
[[ $version == V1.10.0.5 ]] || fail "the installed vimo --version printed '$version'"
usage=$("$prefix/$bindir/zeph-sim" --help) || fail "the installed zeph-sim --help failed"
[[ $usage == "Usage: zeph-sim "* ]] ||
    fail "the installed zeph-sim --help printed '${usage%%$'\n'*}'"
help=$(env -u VIMO_HELP_DIR "$prefix/$bindir/vimo-cli" help-path) ||
    fail "the installed vimo-cli found no help pages"
[[ $help == "$prefix/$datadir/vimo/help" ]] ||
    fail "the installed vimo-cli found its help pages at '$help', not in $prefix/$datadir/vimo/help"

diff -r "$source_dir/resources/help" "$prefix/$datadir/vimo/help" >&2 ||
    fail "the installed help pages differ from resources/help"
entry=$prefix/$datadir/applications/vimo.desktop
desktop-file-validate "$entry" >&2 || fail "desktop-file-validate rejects the installed entry"
grep -qx 'Exec=vimo %f' "$entry" || fail "the desktop entry does not start vimo"
grep -qx 'Icon=vimo' "$entry" || fail "the desktop entry does not name the icon vimo"
icons=$prefix/$datadir/icons/hicolor
file -b "$icons/scalable/apps/vimo.svg" | grep -q '^SVG' || fail "the scalable icon is not an SVG"
sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    kind=$(file -b "$icons/${size}x$size/apps/vimo.png")
    [[ $kind == "PNG image data, $size x $size,"* ]] ||
        fail "the ${size}x$size icon is not a PNG of that size: $kind"
done

expected=("$bindir/vimo" "$bindir/vimo-cli" "$bindir/zeph-sim" "$datadir/applications/vimo.desktop"
    "$datadir/icons/hicolor/scalable/apps/vimo.svg")
for size in "${sizes[@]}"; do
    expected+=("$datadir/icons/hicolor/${size}x$size/apps/vimo.png")
done
while IFS= read -r page; do
    expected+=("$datadir/vimo/help/$page")
done < <(files_under "$source_dir/resources/help")
diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) <(files_under "$prefix") >&2 ||
    fail "the install holds other files than expected (< expected, > installed)"
