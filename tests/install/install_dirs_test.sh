#!/usr/bin/env bash
# The install folders decide where the programs look for their help pages (compiled in as
# VIMO_HELP_RELATIVE_DIR, relative to the programs' folder), and folders that the build tree
# cannot mirror stop the configuration with a message that names them.
# Usage: install_dirs_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1
source_dir=$2
source "$(dirname "$0")/install_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# options | what follows: "help DIR" (the compiled-in relative help folder) or "error TEXT"
cases=(
    "|help ../share/vimo/help"
    "-DCMAKE_INSTALL_BINDIR=usr/bin -DCMAKE_INSTALL_DATADIR=usr/share|help ../share/vimo/help"
    "-DCMAKE_INSTALL_DATADIR=lib/share|help ../lib/share/vimo/help"
    "-DCMAKE_INSTALL_DATADIR=/opt/vimo/share|error CMAKE_INSTALL_DATADIR is the absolute path"
    "-DCMAKE_INSTALL_BINDIR=/opt/bin|error CMAKE_INSTALL_BINDIR is the absolute path"
    "-DCMAKE_INSTALL_BINDIR=lib/vimo/bin|error leads out of the build tree"
)
for case in "${cases[@]}"; do
    options=${case%%|*}
    expected=${case#*|}
    build=$(mktemp -d "$work/build.XXXXXX")
    # shellcheck disable=SC2086 # the options are words
    if "$cmake" -S "$source_dir" -B "$build" -G Ninja -DBUILD_TESTING=OFF \
        -DVIMO_BUILD_BENCHMARKS=OFF $options >"$build.log" 2>&1; then
        [[ $expected == help* ]] || fail "'$options' configured; expected: $expected"
        # The define as the compile commands give it, without its quotes and their escapes.
        help=$(grep -o 'VIMO_HELP_RELATIVE_DIR=[^ ]*' "$build/compile_commands.json" | head -1 |
            sed 's/^VIMO_HELP_RELATIVE_DIR=//; s/[\\"]//g')
        [[ $help == "${expected#help }" ]] ||
            fail "with '$options' the help folder is '$help', not ${expected#help }"
    else
        [[ $expected == error* ]] || { cat "$build.log" >&2; fail "'$options' did not configure"; }
        tr -s ' \n' ' ' <"$build.log" | grep -qF -- "${expected#error }" ||
            { cat "$build.log" >&2; fail "'$options' failed without saying: ${expected#error }"; }
    fi
done
