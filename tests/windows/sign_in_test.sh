#!/usr/bin/env bash
# The packed program under Wine against the stand-in over TLS: it signs in as the user types, shows the chat, sends a
# message, and after a restart sends again from the session it kept in the secure storage.
# Run on a desktop of its own: sign_in_test.sh ZIP STAND_IN SCREENSHOT_FOLDER
set -euo pipefail
zip=$(realpath "$1")
stand_in=$(realpath "$2")
shots=$(realpath -m "$3")
repo=$(cd "$(dirname "$0")/../.." && pwd)
wine=$repo/scripts/with-wine
export WINEPREFIX=${DRAVIK_WINE_PREFIX:-$repo/build/windows/wine}

place=$(mktemp -d)
service=
cleanup() {
    /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    [[ -z $service ]] || kill "$service" 2>/dev/null || true
    rm -rf "$place"
}
trap cleanup EXIT
mkdir -p "$shots"
unzip -q "$zip" -d "$place"
program=$(compgen -G "$place/velmaro-windows-*/dravik.exe")

fail() { echo "FAILED: $*" >&2; exit 1; }
window() { xdotool search --onlyvisible --name '^维岚$' 2>/dev/null | head -n 1; }
shown() { [[ -n $(window) ]]; }
wait_for() {
    local turn
    for turn in $(seq 300); do "$@" && return 0; sleep 0.1; done
    return 1
}

"$stand_in" --demo --port 0 --info "$place/info.json" >/dev/null 2>"$place/stand-in.log" &
service=$!
info_written() { [[ -s $place/info.json && $(tail -c 1 "$place/info.json") == "" ]]; }
wait_for info_written || fail "the stand-in did not start"
field() { jq --raw-output "$1" "$place/info.json"; }
address=$(field .address)
authority=$(field .ca_file)
token=$(field .session.token)
# The first account's conversation list has the company's group seventh, and first once the group has news.
group=conv-1
sent() {
    curl --silent --cacert "$authority" -H "Authorization: Bearer $token" "$address/v1/conversations/$group/messages" |
        grep --quiet --fixed-strings "$1"
}

start() {
    (cd "$place" && SSL_CERT_FILE="Z:$authority" "$wine" "$program" >>"$place/program.log" 2>&1 &)
    wait_for shown || { cat "$place/program.log"; fail "the window did not open"; }
    # Until the first screen has settled.
    sleep 3
}
# The summary of what the installed release brings opens over the first screen of a session, and the offer of the
# demo's newer release follows it; Escape puts each aside.
dismiss_summary() {
    xdotool key Escape
    sleep 2
    xdotool key Escape
    sleep 1
}
click() { xdotool mousemove --window "$(window)" "$1" "$2" click 1; sleep 0.5; }
# Sends into the group, whose row is at the height given, at the window's stated size of 1280 × 800.
send() {
    click 200 "$2"
    sleep 2
    click 800 745
    xdotool type --delay 20 "$1"
    xdotool key Return
    local turn
    for turn in $(seq 100); do sent "$1" && return 0; sleep 0.1; done
    import -window root "$shots/failed.png"
    fail "\"$1\" did not reach the service"
}

start
click 640 300
xdotool type --delay 20 "$address"
xdotool key Tab
xdotool type --delay 20 "$(field '.accounts[0].org_slug')"
xdotool key Tab
xdotool type --delay 20 "$(field '.accounts[0].username')"
xdotool key Tab
xdotool type --delay 20 "$(field '.accounts[0].password')"
xdotool key Return
sleep 8
dismiss_summary
send "hello from windows" 586
import -window root "$shots/chat.png"

/usr/lib/wine/wineserver64 -k
/usr/lib/wine/wineserver64 -w
start
sleep 5
dismiss_summary
send "again after a restart" 203
echo "passed"
