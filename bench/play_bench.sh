#!/usr/bin/env bash
# The media control beside gst-play-1.0 on the same files:
#  - CPU use while playing an MP3 for 30 s (goal: at most 1.2 x gst-play's,
#    and below 3 % of one core);
#  - the time from the open to the first sound for MP3 and WAV (goal: within
#    50 ms), median of RUNS runs. korvex-play measures from its FileName call
#    to the first buffer at the audio sink with playing asked for; "cold" is
#    a fresh process (GStreamer's set-up included), "prepared" has GStreamer
#    set up first, as Korvex does after start-up. gst-play is read from its
#    own debug log: from gst_init to its sink holding the first buffer and
#    going to PLAYING (so its figure always includes the set-up);
#  - resident memory of one control after 5 and after OPENS opens of the
#    same MP3 and MIDI file (goal: within a few MB of each other);
#  - the first open of a session in the player page's own order of events
#    (engine set up in the background once the window is up, the user's
#    open a second after start), against the same without that set-up and
#    against the second open (goal: first about as fast as the second).
# Both play into the sound server when one answers, otherwise both into a
# silent sink that keeps real time.
#
#   bench/play_bench.sh [BUILD_DIR]   (default: build, a Release build, made when missing)
# Environment: RUNS (5), PLAY_SECONDS (30), OPENS (100)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
driver=$build/bin/korvex-play
runs=${RUNS:-5}
play_seconds=${PLAY_SECONDS:-30}
opens=${OPENS:-100}

die() { echo "play_bench: $*" >&2; exit 1; }
if [[ ! -x $driver ]]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF >/dev/null
    cmake --build "$build" --target korvex-play -j"$(nproc)" >/dev/null
fi
[[ -x $driver ]] || die "no driver at $driver"
command -v gst-play-1.0 >/dev/null || die "gst-play-1.0 is needed (gstreamer1.0-plugins-base-apps)"
command -v gst-launch-1.0 >/dev/null || die "gst-launch-1.0 is needed (gstreamer1.0-tools)"
command -v lame >/dev/null || die "lame is needed"
[[ -x /usr/bin/time ]] || die "/usr/bin/time is needed (package time)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

gst_sink=()
if command -v pactl >/dev/null && pactl info >/dev/null 2>&1; then
    echo "sink: the sound server"
else
    echo "sink: no sound server answers; both play into fakesink sync=true"
    export KORVEX_AUDIO_SINK=fake
    gst_sink=(--audiosink "fakesink sync=true")
fi

# A stereo 44.1 kHz tone, 0.1 s a buffer: the long file for CPU, a short one
# for the start.
tone() { # seconds out.wav
    gst-launch-1.0 -q audiotestsrc freq=440 volume=0.3 samplesperbuffer=4410 num-buffers=$(($1 * 10)) \
        ! audio/x-raw,rate=44100,channels=2,format=S16LE ! wavenc ! filesink location="$2"
}
tone $((play_seconds + 1)) "$work/long.wav"
lame --quiet -b 192 "$work/long.wav" "$work/long.mp3"
tone 2 "$work/short.wav"
lame --quiet -b 192 "$work/short.wav" "$work/short.mp3"

# CPU of one whole run as % of one core: (user + system) / wall.
cpu() {
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1 || die "failed: $*"
    awk '{ printf "%.2f", ($2 + $3) * 100 / $1 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

korvex_latency() { # file [--prepared]
    for _ in $(seq "$runs"); do
        "$driver" --latency ${2:-} "$1" 2>/dev/null | awk '$1 == "latency_ms" { print $2 }'
    done | median
}

# gst-play: the later of its sink's preroll buffer and its PAUSED to PLAYING,
# in ms since gst_init, from the debug log's own clock.
gst_latency() { # file
    for _ in $(seq "$runs"); do
        GST_DEBUG_NO_COLOR=1 GST_DEBUG=basesink:5 gst-play-1.0 --no-interactive -q "${gst_sink[@]}" "$1" 2>&1 |
            awk 'function ms(t,  a) { split(t, a, ":"); return (a[1] * 3600 + a[2] * 60 + a[3]) * 1000 }
                 /gst_base_sink_do_preroll/ && /preroll buffer/ && !buf { buf = ms($1) }
                 /PAUSED to PLAYING/ && !play { play = ms($1) }
                 END { if (buf && play) printf "%.1f\n", (buf > play ? buf : play) }'
    done | median
}

echo "CPU while playing a ${play_seconds} s MP3 (192 kb/s), % of one core:"
k=$(cpu "$driver" "$work/long.mp3")
g=$(cpu gst-play-1.0 --no-interactive -q "${gst_sink[@]}" "$work/long.mp3")
awk -v k="$k" -v g="$g" 'BEGIN {
    printf "  korvex-play %6s   gst-play-1.0 %6s   ratio %.2f   (goal: ratio <= 1.2, korvex < 3 %%)\n", k, g, (g > 0 ? k / g : 0) }'

echo "Open to first sound, ms (median of $runs):"
for f in mp3 wav; do
    cold=$(korvex_latency "$work/short.$f")
    warm=$(korvex_latency "$work/short.$f" --prepared)
    peer=$(gst_latency "$work/short.$f")
    printf "  %s: korvex-play cold %6s   prepared %6s   gst-play-1.0 %6s   (goal: <= 50)\n" "$f" "$cold" "$warm" "$peer"
done

# A format-0 MIDI file: one middle C of a second (192 ticks at 120 bpm).
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60MTrk\x00\x00\x00\x10\x00\xc0\x00\x00\x90\x3c\x64\x81\x40\x80\x3c\x40\x00\xff\x2f\x00' \
    >"$work/note.mid"

echo "Resident memory of one control, kB, after 5 and after $opens opens of the same file:"
for f in short.mp3 note.mid; do
    out=$("$driver" --opens "$opens" "$work/$f" 2>"$work/err") || { echo "  $f: cannot play ($(tail -1 "$work/err"))"; continue; }
    awk -v f="$f" -v n="$opens" '$1 == "rss_kb" { v[$2] = $3 }
        END { printf "  %-9s after 5 %8d   after %d %8d   grew %6.1f MB   (goal: a few MB)\n", f, v[5], n, v[n], (v[n] - v[5]) / 1024 }' <<<"$out"
done

page_open() { # file what [--no-prepare]
    for _ in $(seq "$runs"); do
        "$driver" --page-order ${3:-} "$1" 2>/dev/null | awk -v w="$2" '$1 == w "_open_ms" { print $2 }'
    done | median
}
echo "Open call in the page's order of events (ms, median of $runs; ready and playing asked for):"
for f in short.mp3 short.wav; do
    first=$(page_open "$work/$f" first)
    second=$(page_open "$work/$f" second)
    bare=$(page_open "$work/$f" first --no-prepare)
    printf "  %-9s first after start-up %6s   second %6s   first without the set-up %6s\n" "$f" "$first" "$second" "$bare"
done
