#!/usr/bin/env bash
# The packed program under Wine, unpacked into a folder with a Chinese name and started from elsewhere: its window
# opens with the stated title (without its library it ends with 1), a second start brings it up and ends with 0, and
# closing the window goes through the application: it asks once what a close does and keeps the answer, hides the
# window in the tray, whose icon and menu bring it back or end the program, or ends the program, each time with 0.
# A restarted shell gets the icon back, and the end of the session ends the program.
# Run on a desktop of its own: program_test.sh ZIP SCREENSHOT_FOLDER TEST_PROGRAM, where the test program is that of
# tests/windows, which plays the shell.
set -euo pipefail
zip=$(realpath "$1")
shots=$(realpath -m "$2")
tests=$(realpath "$3")
repo=$(cd "$(dirname "$0")/../.." && pwd)
wine=$repo/scripts/with-wine
export WINEPREFIX=${DRAVIK_WINE_PREFIX:-$repo/build/windows/wine}

place=$(mktemp -d)
trap '/usr/lib/wine/wineserver64 -k 2>/dev/null || true; rm -rf "$place"' EXIT
install="$place/维岚 程序"
mkdir -p "$install" "$shots"
unzip -q "$zip" -d "$install"
program=$(compgen -G "$install/velmaro-windows-*/dravik.exe")

# shellcheck source=desktop.sh
source "$repo/tests/windows/desktop.sh"

# What the application keeps of the answer; each run starts without one.
preference=$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/dravik/window-close-preference
rm -f "$preference"

# Started from another folder, so nothing is found through the working directory.
cd "$place"
run() {
    "$wine" "$program" "$@" >>"$place/program.log" 2>&1 &
    instance=$!
    wait_for shown || { cat "$place/program.log"; fail "the window did not open"; }
    wait_for steady 1280x800+0+0 || fail "the first screen did not settle"
}
# Waits for the instance's end and its exit code.
ended() {
    local code=0
    wait "$instance" || code=$?
    ((code == 0)) || fail "the program ended with $code"
}
ended_soon() {
    local turn
    for turn in $(seq 300); do
        kill -0 "$instance" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}
quits() {
    wait_for hidden || fail "the window stayed after $1"
    ended_soon || fail "the program did not end after $1"
    ended
}

# Without the application library no window can be made: the program says why and ends with 1.
broken="$place/broken"
cp -r "$(dirname "$program")" "$broken"
rm "$broken/data/app.so"
code=0
"$wine" "$broken/dravik.exe" >"$place/broken.log" 2>&1 || code=$?
((code == 1)) || fail "without its library the program ended with $code"
grep --quiet 'app\.so' "$place/broken.log" || fail "without its library the program did not say why"
hidden || fail "without its library a window stayed"

run 参数 "with space"
import -window root "$shots/program.png"

# A second start only brings the first window up.
xdotool windowminimize "$(window)"
wait_for hidden || fail "the window did not minimise"
timeout 60 "$wine" "$program" || fail "the second start did not end with 0"
wait_for shown || fail "the second start did not restore the first window"
kill -0 "$instance" || fail "the first instance ended"

# The application's question, in the window, with its three buttons at the window's stated size.
question=420x190+440+324
click() { xdotool mousemove --window "$(window)" "$1" "$2" click 1; }
close() {
    import -window root "$place/before.png"
    wmctrl -i -c "$(window)"
}
asked() {
    wait_for changed_since "$place/before.png" "$question" || fail "closing asked nothing"
    wait_for steady "$question" || fail "the question did not settle"
}
cancel=(557 438)
quit=(647 438)
to_tray=(762 438)

# Cancelling keeps the window and no answer.
close
asked
cp "$place/now.png" "$shots/close-question.png"
click "${cancel[@]}"
wait_for steady 1280x800+0+0
shown || fail "cancelling closed the window"
[[ ! -e $preference ]] || fail "cancelling kept an answer"

# Into the tray, which is remembered; the icon's click brings the window back and takes the icon away.
close
asked
click "${to_tray[@]}"
wait_for hidden || fail "the window did not go into the tray"
wait_for tray_shown || fail "no tray icon"
[[ $(cat "$preference") == tray ]] || fail "the tray was not remembered"
"$wine" --sdk "$tests" --restart-shell >>"$place/program.log" 2>&1 || fail "a restarted shell did not get the icon back"
tray_shown && hidden || fail "the window came back instead of its icon"
xdotool mousemove --window "$(tray)" 10 10 click 1
wait_for shown || fail "the tray icon did not restore the window"
wait_for tray_gone || fail "the tray icon stayed with the window shown"

# The next close asks nothing; a second start brings the window back from the tray.
wait_for steady 1280x800+0+0
close
wait_for hidden || fail "the remembered close did not hide the window"
wait_for tray_shown || fail "no tray icon the second time"
timeout 60 "$wine" "$program" || fail "the second start from the tray did not end with 0"
wait_for shown || fail "the second start did not bring the window back from the tray"
wait_for tray_gone || fail "the tray icon stayed after the second start"

# The tray menu's second item ends the program without the application.
wait_for steady 1280x800+0+0
close
wait_for hidden || fail "the remembered close did not hide the window again"
wait_for tray_shown || fail "no tray icon the third time"
import -window root "$place/before.png"
xdotool mousemove --window "$(tray)" 10 10 click 3
# The menu opens at the pointer: "打开维岚", then "退出" a line lower.
menu=200x80+0+0
wait_for changed_since "$place/before.png" "$menu" || fail "the tray icon showed no menu"
wait_for steady "$menu"
cp "$place/now.png" "$shots/tray-menu.png"
eval "$(xdotool getmouselocation --shell)"
xdotool mousemove $((X + 30)) $((Y + 33)) click 1
quits "the tray menu's 退出"

# Quitting, once answered, ends the program with its window.
rm -f "$preference"
run
close
asked
click "${quit[@]}"
quits "the answer to quit"
[[ $(cat "$preference") == quit ]] || fail "quitting was not remembered"
run
close
quits "a remembered quit"

# The end of the system's session is not held up, and the program goes with it.
run
timeout 60 "$wine" wineboot --end-session || fail "the program held up the end of the session"
wait_for hidden || fail "the window stayed after the end of the session"
ended_soon || fail "the program outlived the end of the session"
echo "passed"
