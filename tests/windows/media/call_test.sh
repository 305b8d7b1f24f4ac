#!/usr/bin/env bash
# A call between the Windows program's media under Wine ("alice", tone 440 Hz, no camera) and the Linux build's test
# peer ("bob", tone 1000 Hz and its test pattern), through the Linux build's test media server, in the network
# namespace of scripts/with-call-network. Wine binds the program's media sockets to their network interface, so the
# server and the peer sit in a namespace of their own at the far end of that link. Each party has its own sound
# server; afterwards each speaker must have played the other's tone.
# Usage: call_test.sh PROGRAM LINUX_BUILD
set -euo pipefail
program=$1
linux=$2
repo=$(cd "$(dirname "$0")/../../.." && pwd)
if [[ -z ${DRAVIK_CALL_NETWORK:-} ]]; then
    echo "SKIP: ${DRAVIK_CALL_NETWORK_REFUSED:-not run under scripts/with-call-network}"
    exit 77
fi

# A Wine prefix of its own, whose server runs in this namespace: one started outside, by another test, would make
# the program's sockets out there.
export DRAVIK_WINE_PREFIX=$(cd "$(dirname "$program")/../.." && pwd)/wine-call
wineserver() { WINEPREFIX=$DRAVIK_WINE_PREFIX /usr/lib/wine/wineserver64 "$@" 2>/dev/null || true; }
wineserver -k

work=$(mktemp -d)
trap 'wineserver -k; kill $(jobs -p) 2>/dev/null; wait; rm -rf "$work"' EXIT

# A sound server whose microphone plays a tone and whose speaker is kept in NAME.raw.
sound() {
    local name=$1 hertz=$2
    mkdir -p "$work/$name"
    local socket=$work/$name/socket
    HOME=$work/$name XDG_RUNTIME_DIR=$work/$name DBUS_SESSION_BUS_ADDRESS= pulseaudio -n --daemonize=no --exit-idle-time=-1 \
        --use-pid-file=no --realtime=no --high-priority=no --log-level=error \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$socket" \
        -L "module-null-sink sink_name=speaker rate=48000 norewinds=1" \
        -L "module-null-sink sink_name=feed rate=48000 norewinds=1" \
        -L "module-remap-source source_name=microphone master=feed.monitor" &
    export PULSE_SERVER=unix:$socket
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
    pactl set-default-source microphone
    pactl set-default-sink speaker
    ffmpeg -v quiet -f lavfi -i "sine=frequency=$hertz:sample_rate=48000" -af volume=4 -t 300 -f s16le -ac 1 - |
        pacat -d feed --raw --format=s16le --rate=48000 --channels=1 2>/dev/null &
    parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 >"$work/$name.raw" 2>/dev/null &
    unset PULSE_SERVER
}
sound windows 440
sound peer 1000

# The far end: the link's other side, moved into a namespace that a sleeping process holds.
unshare --net sleep infinity &
far=$!
until [[ $(readlink "/proc/$far/ns/net") != "$(readlink /proc/self/ns/net)" ]]; do sleep 0.01; done
ip link set media1 netns "$far"
# Commands in the far namespace. Those in the background are started with nsenter itself, which becomes the command,
# so that each job is its command and the trap ends it.
there() { nsenter --net="/proc/$far/ns/net" "$@"; }
there ip link set lo up
there ip addr add 10.254.254.2/30 dev media1
there ip link set media1 up

nsenter --net="/proc/$far/ns/net" node "$repo/tests/support/media/test_media_server.mjs" "$repo/third_party/node_modules" media-secret \
    10.254.254.2 >"$work/server.out" &
for _ in $(seq 300); do [[ -s $work/server.out ]] && break; sleep 0.1; done
url=ws://10.254.254.2:$(head -n 1 "$work/server.out")

peer_token=$(node -e '
const { createHmac } = require("node:crypto");
const encode = (text) => Buffer.from(text).toString("base64url");
const part = encode(JSON.stringify({ alg: "HS256", typ: "JWT" })) + "." +
    encode(JSON.stringify({ sub: "bob", video: { room: "call-1", roomJoin: true } }));
console.log(part + "." + createHmac("sha256", "media-secret").update(part).digest("base64url"));')
# The peer stays in the room until its input closes.
mkfifo "$work/peer.in"
PULSE_SERVER=unix:$work/peer/socket nsenter --net="/proc/$far/ns/net" "$linux/tests/call-peer" "$linux/data" "$url" "$peer_token" alice \
    <"$work/peer.in" >"$work/peer.out" &
exec 7>"$work/peer.in"

status=0
PULSE_SERVER=unix:$work/windows/socket DRAVIK_CALL_URL=$url "$repo/scripts/with-wine" --sdk "$program" || status=$?
exec 7>&-
echo "The peer said: $(tr '\n' ' ' <"$work/peer.out")"
((status == 0)) || exit "$status"
grep -qx joined "$work/peer.out" || { echo "FAIL: the peer did not join" >&2; exit 1; }

loudest() {
    ffmpeg -v info -f s16le -ar 48000 -ac 1 -i "$1" -af volumedetect -f null - 2>&1 |
        sed -n 's/.*max_volume: \(-\?[0-9.]*\) dB.*/\1/p'
}
for name in windows peer; do
    volume=$(loudest "$work/$name.raw")
    echo "The $name speaker played at up to ${volume:-no} dB"
    awk -v v="${volume:--100}" 'BEGIN { exit !(v > -30) }' || { echo "FAIL: the $name speaker heard nothing" >&2; exit 1; }
done
