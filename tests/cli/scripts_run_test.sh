#!/usr/bin/env bash
# scripts/run prints nothing but the program's own output on stdout: the build reports on stderr.
# Usage: scripts_run_test.sh SOURCE_DIR BUILD_DIR (a configured, built tree).
set -euo pipefail
source_dir=$1
build_dir=$2
expected=$("$build_dir/bin/vimo-cli" --version)
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
VIMO_BUILD_DIR="$build_dir" "$source_dir/scripts/run" vimo-cli --version >"$out" 2>"$err"
if [[ "$(cat "$out")" != "$expected" || $(wc -l <"$out") -ne 1 ]]; then
    echo "stdout of scripts/run vimo-cli --version was:" >&2
    cat "$out" >&2
    exit 1
fi
# The build did report (to stderr).
[[ -s "$err" ]] || { echo "the build said nothing on stderr" >&2; exit 1; }
