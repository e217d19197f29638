# Helpers of the install tests, sourced by them.

# fail MESSAGE...: says what went wrong on stderr and stops the test.
fail() {
    echo "$*" >&2
    exit 1
}

# install_into BUILD_DIR PREFIX: `cmake --install` of the build tree into PREFIX, quiet unless
# it fails. $cmake names the cmake to use.
install_into() {
    local log
    log=$(mktemp)
    if ! "$cmake" --install "$1" --prefix "$2" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        fail "cmake --install $1 --prefix $2 failed"
    fi
    rm -f "$log"
}

# files_under DIR: every file and link below DIR, relative to it, one a line, sorted.
files_under() {
    (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
}
