#!/usr/bin/env bash
# The build's copy of the help pages (cmake/VimoMirrorFolder.cmake) makes its folder hold what
# the source folder holds: new and changed files arrive, removed ones go, and a missing source
# folder leaves an empty one.
# Usage: mirror_folder_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1
script=$2/cmake/VimoMirrorFolder.cmake
source "$(dirname "$0")/install_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pages=$work/pages
copy=$work/build/share/vimo/help
mirror() {
    "$cmake" -DSOURCE="$pages" -DDESTINATION="$copy" -P "$script" >&2 || fail "the copy failed"
    diff -r "$pages" "$copy" >&2 || fail "after $1 the copy differs from the pages"
}

mkdir -p "$pages/images"
echo '<p>contents</p>' >"$pages/index.html"
echo 'body {}' >"$pages/help.css"
echo 'png' >"$pages/images/slider.png"
mirror "the first copy"
echo '<p>new contents</p>' >"$pages/index.html"
echo '<p>slider</p>' >"$pages/slider-properties.html"
rm "$pages/help.css"
mirror "adding, changing and removing files"
rm -r "$pages/images"
echo 'now a file' >"$pages/images"
mirror "replacing a folder by a file"
rm "$pages/images"
mkdir "$pages/images"
mirror "replacing a file by a folder"

rm -r "$pages"
"$cmake" -DSOURCE="$pages" -DDESTINATION="$copy" -P "$script" >&2 || fail "the copy failed"
[[ -d $copy && -z $(ls -A "$copy") ]] || fail "without pages the copy is not an empty folder"
