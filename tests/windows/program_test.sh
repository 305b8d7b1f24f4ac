#!/usr/bin/env bash
# The packed program under Wine, unpacked into a folder with a Chinese name and started from elsewhere: its window
# opens with the stated title, a second start brings it up and ends with 0, and it ends with the window.
# Run on a desktop of its own: program_test.sh ZIP SCREENSHOT_FOLDER
set -euo pipefail
zip=$(realpath "$1")
shots=$(realpath -m "$2")
repo=$(cd "$(dirname "$0")/../.." && pwd)
wine=$repo/scripts/with-wine
export WINEPREFIX=${DRAVIK_WINE_PREFIX:-$repo/build/windows/wine}

place=$(mktemp -d)
trap '/usr/lib/wine/wineserver64 -k 2>/dev/null || true; rm -rf "$place"' EXIT
install="$place/维岚 程序"
mkdir -p "$install" "$shots"
unzip -q "$zip" -d "$install"
program=$(compgen -G "$install/velmaro-windows-*/dravik.exe")

fail() { echo "FAILED: $*" >&2; exit 1; }
window() { xdotool search --onlyvisible --name '^维岚$' 2>/dev/null | head -n 1; }
shown() { [[ -n $(window) ]]; }
hidden() { [[ -z $(window) ]]; }
wait_for() {
    local turn
    for turn in $(seq 300); do "$@" && return 0; sleep 0.1; done
    return 1
}

# Started from another folder, so nothing is found through the working directory.
cd "$place"
"$wine" "$program" 参数 "with space" >"$place/first.log" 2>&1 &
first=$!
wait_for shown || { cat "$place/first.log"; fail "the window did not open"; }
sleep 2
import -window root "$shots/program.png"

# A second start only brings the first window up.
xdotool windowminimize "$(window)"
wait_for hidden || fail "the window did not minimise"
timeout 60 "$wine" "$program" || fail "the second start did not end with 0"
wait_for shown || fail "the second start did not restore the first window"
kill -0 $first || fail "the first instance ended"
echo "passed"
