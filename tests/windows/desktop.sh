# What the Windows program's scripts share, sourced by them: waiting on the program's windows and on the screen.

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
window() { xdotool search --onlyvisible --name '^维岚$' 2>/dev/null | head -n 1; }
shown() { [[ -n $(window) ]]; }
hidden() { [[ -z $(window) ]]; }
# The window in which Wine keeps the notification icons when the desktop has no tray of its own.
tray() { xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -n 1; }
tray_shown() { [[ -n $(tray) ]]; }
tray_gone() { [[ -z $(tray) ]]; }
# Up to 30 s.
wait_for() {
    local turn
    for turn in $(seq 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# A part of the screen, WIDTHxHEIGHT+X+Y, differs by many pixels from an earlier picture; the latest picture is left
# in $place/now.png.
changed_since() {
    import -window root "$place/now.png"
    local pixels
    pixels=$(compare -metric AE -crop "$2" "$1" "$place/now.png" null: 2>&1 || true)
    ((${pixels%% *} > 500))
}
# The part of the screen has stopped moving: two pictures a moment apart are the same there.
steady() {
    import -window root "$place/earlier.png"
    sleep 0.3
    import -window root "$place/now.png"
    local pixels
    pixels=$(compare -metric AE -crop "$1" "$place/earlier.png" "$place/now.png" null: 2>&1 || true)
    ((${pixels%% *} == 0))
}
