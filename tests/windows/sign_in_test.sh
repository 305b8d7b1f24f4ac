#!/usr/bin/env bash
# The packed program under Wine against the stand-in over TLS: it signs in as the user types, shows the chat, sends a
# message, keeps its session sealed, receives a colleague's message through the event socket, saves a colleague's
# file to the downloads folder, stops asking for news while hidden in the tray, and is closed with a message it could
# not send yet; after a restart it sends that message once, and sends again, from the session it kept sealed.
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
made_downloads=
cleanup() {
    /usr/lib/wine/wineserver64 -k 2>/dev/null || true
    # A stopped service would keep the signal to end until it went on.
    [[ -z $service ]] || kill -CONT "$service" 2>/dev/null || true
    [[ -z $service ]] || kill "$service" 2>/dev/null || true
    [[ -z $made_downloads ]] || rm -rf "$made_downloads"
    rm -rf "$place"
}
trap cleanup EXIT
mkdir -p "$shots"
unzip -q "$zip" -d "$place"
program=$(compgen -G "$place/velmaro-windows-*/dravik.exe")

# shellcheck source=desktop.sh
source "$repo/tests/windows/desktop.sh"

"$stand_in" --demo --port 0 --info "$place/info.json" --log "$place/requests.log" >/dev/null 2>"$place/stand-in.log" &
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

# A colleague in the group, speaking to the service directly.
colleague=
as_colleague() {
    curl --silent --fail --cacert "$authority" -H "Authorization: Bearer $colleague" "$@"
}
sign_in_colleague() {
    local account='.accounts[] | select(.username != "'"$(field '.accounts[0].username')"'")'
    colleague=$(jq --null-input --compact-output --argjson info "$(cat "$place/info.json")" \
        '$info | '"$account"' | {org_slug, username, password, device_id: "windows-test-colleague"}' | head -n 1 |
        curl --silent --fail --cacert "$authority" -H 'Content-Type: application/json' --data @- \
            "$address/v1/auth/login" | jq --raw-output .token)
    [[ -n $colleague && $colleague != null ]] || fail "the colleague could not sign in"
}
post_as_colleague() {
    jq --null-input --compact-output --arg kind "$1" --argjson body "$2" \
        '{kind: $kind, body: $body, client_message_id: ("windows-test-" + $kind)}' |
        as_colleague -H 'Content-Type: application/json' --data @- "$address/v1/conversations/$group/messages" \
            >/dev/null || fail "the colleague could not post a $1 message"
}

# What the program itself keeps: its store on disk.
wine_user=$(id -un)
profile=$WINEPREFIX/drive_c/users/$wine_user/AppData/Local/dravik
stored() {
    local database query="SELECT count(*) FROM messages WHERE conversation_id = '$group' AND instr(payload, '$1') > 0"
    for database in "$profile"/databases/*.db; do
        [[ -f $database && $(sqlite3 "$database" "$query" 2>/dev/null) -gt 0 ]] && return 0
    done
    return 1
}

start() {
    (cd "$place" && SSL_CERT_FILE="Z:$authority" "$wine" "$program" >>"$place/program.log" 2>&1 &)
    wait_for shown || { cat "$place/program.log"; fail "the window did not open"; }
    wait_for steady 1280x800+0+0 || fail "the first screen did not settle"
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
    wait_for steady 1280x800+0+0 || fail "the chat did not settle"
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

# The session is kept sealed: no file of the profile and none of the prefix's registry holds, as text or as UTF-16,
# a token that the service takes.
hex_runs() {
    local file
    while IFS= read -r -d '' file; do
        cat "$file"
        strings --all --encoding=l "$file"
    done < <(find "$profile" "$WINEPREFIX"/*.reg -type f -print0) |
        grep --text --only-matching --extended-regexp '[0-9a-f]+' | awk 'length == 48' | sort --unique
}
taken() {
    [[ $(curl --silent --output /dev/null --write-out '%{http_code}' --cacert "$authority" \
        -H "Authorization: Bearer $1" "$address/v1/me") == 200 ]]
}
while read -r candidate; do
    [[ -z $candidate ]] || ! taken "$candidate" || fail "a session token lies in the clear"
done < <(hex_runs)

# The colleague writes while the chat is open: the event socket tells the program, which fetches the news at once
# rather than at its next round.
sign_in_colleague
grep --quiet --line-regexp 'GET /v1/events/ws' "$place/requests.log" || fail "the program opened no event socket"
import -window root "$place/before.png"
: >"$place/requests.log"
received="同事的消息 $RANDOM$RANDOM"
post_as_colleague text "$(jq --null-input --arg text "$received" '{text: $text}')"
wait_for stored "$received" || fail "\"$received\" did not reach the program's store"
grep --quiet --line-regexp 'GET /v1/events' "$place/requests.log" || fail "the message came without the event socket"
# And the row shows: the lowest part of the message list is no longer what it was.
wait_for changed_since "$place/before.png" 900x120+340+560 || fail "the message did not show in the list"
cp "$place/now.png" "$place/before.png"

# The colleague sends a file, which is saved to the downloads folder exactly, with nothing partial left beside it.
head -c 300000 /dev/urandom >"$place/original.bin"
upload=$(as_colleague -F "file=@$place/original.bin;filename=report.bin" -F "conversation_id=$group" \
    "$address/v1/files") || fail "the colleague could not upload the file"
post_as_colleague file "$(jq --compact-output '{file_id: .id, file_version: .version, name: .name, size: .size}' \
    <<<"$upload")"
wait_for stored report.bin || fail "the file message did not reach the program's store"
wait_for changed_since "$place/before.png" 900x120+340+620 || fail "the file did not show in the list"
wait_for steady 900x120+340+620 || fail "the message list did not settle"
cp "$place/now.png" "$shots/file.png"
# The prefix links the folder to the home of the desktop that made it, which may be gone.
downloads=$(readlink -m "$WINEPREFIX/drive_c/users/$wine_user/Downloads")
made_downloads=$downloads
[[ -d $downloads ]] && made_downloads=
mkdir -p "$downloads"
find "$downloads" -mindepth 1 -delete
# The save button beside the newest row's file name.
click 625 659
# The system's save dialog, which takes the keys once it is the active window.
dialog() { local active; active=$(xdotool getactivewindow 2>/dev/null) && [[ -n $active && $active != "$(window)" ]]; }
wait_for dialog || { import -window root "$shots/failed.png"; fail "the save dialog did not open"; }
sleep 1
xdotool key End shift+Home
xdotool type --delay 20 "C:\\users\\$wine_user\\Downloads\\report.bin"
xdotool key Return
saved() { [[ -f $downloads/report.bin ]] && cmp --silent "$place/original.bin" "$downloads/report.bin"; }
wait_for saved || { import -window root "$shots/failed.png"; fail "the file was not saved exactly"; }
[[ $(find "$downloads" -mindepth 1 | wc -l) == 1 ]] || fail "more than the file was left: $(ls -A "$downloads")"
partial=$(find "$profile" "$downloads" -name '*.part' -o -name '*.part.json')
[[ -z $partial ]] || fail "a partial download was left: $partial"

# Hidden in the tray, the window tells the application so, and the open chat stops asking for news; brought back by
# a second start, it asks again.
polls() { grep --quiet --line-regexp "GET /v1/conversations/$group/messages" "$place/requests.log"; }
wait_for polls || fail "the open chat did not ask for news"
printf tray >"$profile/window-close-preference"
wmctrl -i -c "$(window)"
wait_for hidden || fail "the window did not go into the tray"
: >"$place/requests.log"
# Two of the chat's rounds.
sleep 11
! polls || fail "the chat asked for news while the window was in the tray"
timeout 60 "$wine" "$program" || fail "the second start did not end with 0"
wait_for shown || fail "the second start did not bring the window back"
wait_for polls || fail "the chat did not ask for news again once back"

# The service stops answering, so a message waits in the outbox while the user closes the window and quits.
outboxed() {
    local database query="SELECT count(*) FROM outbox WHERE instr(payload, '$1') > 0"
    for database in "$profile"/databases/*.db; do
        [[ -f $database && $(sqlite3 "$database" "$query" 2>/dev/null) -gt 0 ]] && return 0
    done
    return 1
}
rm -f "$profile/window-close-preference"
kill -STOP "$service"
unsent="unsent when closed $RANDOM"
click 800 745
xdotool type --delay 20 "$unsent"
xdotool key Return
wait_for outboxed "$unsent" || fail "the message did not wait in the outbox"
import -window root "$place/before.png"
wmctrl -i -c "$(window)"
# The application's question, centred in the window; "直接退出" is its middle button.
wait_for changed_since "$place/before.png" 420x190+440+324 || fail "closing asked nothing"
wait_for steady 420x190+440+324 || fail "the question did not settle"
click 647 438
wait_for hidden || fail "the window stayed after quitting"
timeout 60 /usr/lib/wine/wineserver64 -w || fail "the program did not end"
outboxed "$unsent" || fail "the unsent message was lost on quitting"
kill -CONT "$service"

start
sleep 5
dismiss_summary
wait_for sent "$unsent" || fail "the message kept from before quitting was not sent"
sends=$(curl --silent --cacert "$authority" -H "Authorization: Bearer $token" \
    "$address/v1/conversations/$group/messages?backwards=true&limit=50" |
    grep --only-matching --fixed-strings "$unsent" | wc -l)
((sends == 1)) || fail "the message kept from before quitting was sent $sends times"
send "again after a restart" 203
echo "passed"
