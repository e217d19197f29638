#!/usr/bin/env bash
# `cpack -G DEB` on the build tree makes vimo_1.10.0.5_<arch>.deb, which depends on the run-time
# libraries the programs link (never on a -dev package) and holds exactly what `cmake --install`
# installs. apt accepts it on this machine (a simulated install, so no root is needed).
# Usage: deb_test.sh CMAKE CPACK BUILD_DIR
set -euo pipefail
cmake=$1
cpack=$2
build_dir=$3
source "$(dirname "$0")/install_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# As a user runs it: in the build folder, which holds CPackConfig.cmake.
if ! (cd "$build_dir" && "$cpack" -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB failed"
fi
deb=$work/out/vimo_1.10.0.5_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "cpack made no $(basename "$deb"), only: $(ls "$work/out")"
[[ $(dpkg-deb -f "$deb" Package) == vimo ]] || fail "the package is not named vimo"
[[ $(dpkg-deb -f "$deb" Version) == 1.10.0.5 ]] || fail "the package's version is not 1.10.0.5"
[[ $(dpkg-deb -f "$deb" Section) == devel ]] || fail "the package's section is not devel"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libstdc++6 libc6; do
    grep -q "\\b$library\\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
if grep -q -- '-dev\b' <<<"$depends"; then
    fail "Depends names a -dev package: $depends"
fi

install_into "$build_dir" "$work/prefix"
mkdir "$work/data"
dpkg-deb -x "$deb" "$work/data"
[[ -d $work/data/usr ]] || fail "the package does not install under /usr"
[[ $(ls -A "$work/data") == usr ]] || fail "the package installs outside /usr: $(ls -A "$work/data")"
diff <(files_under "$work/prefix") <(files_under "$work/data/usr") >&2 ||
    fail "the package holds other files than cmake --install installs (< install, > package)"

apt-get install -s "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt refuses the package"; }
grep -q '^Inst vimo (1\.10\.0\.5' "$work/apt.log" || {
    cat "$work/apt.log" >&2
    fail "apt would not install the package"
}
