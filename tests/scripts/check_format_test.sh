#!/usr/bin/env bash
# scripts/check-format fails on a tracked file that is not formatted, names it, and passes once
# the file is formatted. Usage: check_format_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
repo=$(mktemp -d)
trap 'rm -rf "$repo"' EXIT
mkdir "$repo/scripts"
cp "$source_dir/scripts/check-format" "$repo/scripts/"
cp "$source_dir/.clang-format" "$repo/"
printf 'int f() {\n    return 1;\n}\n' >"$repo/good.cpp"
printf 'int  g( ){return 2;}\n' >"$repo/bad.h"
printf 'not C++ at all {{{\n' >"$repo/notes.txt"
git -C "$repo" init -q
git -C "$repo" add .

set +e
err=$("$repo/scripts/check-format" 2>&1 >/dev/null)
status=$?
set -e
[[ $status -ne 0 ]] || { echo "a file that is off passed the check" >&2; exit 1; }
grep -qx '  bad.h' <<<"$err" || { echo "the file that is off was not named: $err" >&2; exit 1; }
if grep -q 'good.cpp\|notes.txt' <<<"$err"; then
    echo "a formatted file or a file of another kind was named: $err" >&2
    exit 1
fi

clang-format -i "$repo/bad.h"
"$repo/scripts/check-format" || { echo "the check failed after formatting" >&2; exit 1; }
