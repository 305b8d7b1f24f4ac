#!/usr/bin/env bash
# Runs the Windows media tests under Wine on a private sound server: its microphone plays a steady 440 Hz tone at half
# of full scale, and what its speaker plays is kept. Then checks the recorded file with ffprobe and that the played
# clip was heard.
# Usage: media_test.sh PROGRAM
set -euo pipefail
program=$1
repo=$(cd "$(dirname "$0")/../../.." && pwd)

# A Wine prefix of its own: a program on another desktop that shares a prefix shares its tray, which the window
# tests need for themselves.
export DRAVIK_WINE_PREFIX=$(cd "$(dirname "$program")/../.." && pwd)/wine-media

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait; rm -rf "$work"' EXIT
export PULSE_SERVER=unix:$work/socket
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --realtime=no --high-priority=no \
    --log-level=error -L "module-native-protocol-unix auth-anonymous=1 socket=$work/socket" \
    -L "module-null-sink sink_name=speaker rate=48000 norewinds=1" \
    -L "module-null-sink sink_name=feed rate=48000 norewinds=1" \
    -L "module-remap-source source_name=microphone master=feed.monitor" &
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl set-default-source microphone
pactl set-default-sink speaker

ffmpeg -v quiet -f lavfi -i sine=frequency=440:sample_rate=48000 -af volume=4 -t 120 -f s16le -ac 1 - |
    pacat -d feed --raw --format=s16le --rate=48000 --channels=1 2>/dev/null &
parec -d speaker.monitor --raw --format=s16le --rate=48000 --channels=1 >"$work/heard.raw" 2>/dev/null &

# A Chinese file name, as a user's folder may have.
file=$work/语音.m4a
DRAVIK_VOICE_FILE="Z:$file" "$repo/scripts/with-wine" --sdk "$program"

fail() { echo "FAIL: $*" >&2; exit 1; }
probe=$(ffprobe -v error -print_format json -show_streams -show_format "$file")
field() { jq -r "$1" <<<"$probe"; }
[[ $(field '.streams[0].codec_name') == aac ]] || fail "codec $(field '.streams[0].codec_name')"
[[ $(field '.streams[0].profile') == LC ]] || fail "profile $(field '.streams[0].profile')"
[[ $(field '.streams[0].sample_rate') == 44100 ]] || fail "rate $(field '.streams[0].sample_rate')"
[[ $(field '.streams[0].channels') == 2 ]] || fail "channels $(field '.streams[0].channels')"
duration=$(field '.format.duration')
awk -v d="$duration" 'BEGIN { exit !(d > 1.7 && d < 2.3) }' || fail "duration $duration"

# The speaker heard the clip: its loudest half second is well above silence.
volume=$(ffmpeg -v info -f s16le -ar 48000 -ac 1 -i "$work/heard.raw" -af volumedetect -f null - 2>&1 |
    sed -n 's/.*max_volume: \(-\?[0-9.]*\) dB.*/\1/p')
awk -v v="${volume:--100}" 'BEGIN { exit !(v > -20) }' || fail "the speaker played at most $volume dB"
echo "The voice clip: aac LC, 44100 Hz, two channels, $duration s, heard at up to $volume dB"
