#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2024-2026 The Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Hashes one cached 512 MiB file with korvex-hash and with every peer tool
# that has the same algorithm (openssl dgst, rhash, coreutils *sum). The
# engine and each peer take turns, run by run (bench/pairs.sh); per
# algorithm it prints the engine's MB/s and the fastest peer's (median wall
# clock of the whole process, MB = 10^6 bytes), the median of the pairs'
# speed ratios, and beside them the CPU seconds (user + system) of each and
# the median of their ratios. A ratio above 1 favours the engine.
#
#   bench/hash_bench.sh [ALGORITHM...]      default: all fifteen
#   bench/hash_bench.sh --big               a sparse 4.5 GiB file: korvex-hash
#                                           against rhash and md5sum
# Environment: RUNS (5), KORVEX_HASH (build/bin/korvex-hash, built when missing),
# BENCH_DIR (${TMPDIR:-/tmp}/korvex-hash-bench, kept between runs).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/pairs.sh
source "$root/bench/pairs.sh"
driver=${KORVEX_HASH:-$root/build/bin/korvex-hash}
if [[ -z ${KORVEX_HASH:-} && ! -x $driver ]]; then
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF >/dev/null
    cmake --build "$root/build" --target korvex-hash -j"$(nproc)" >/dev/null
fi
runs=${RUNS:-5}
dir=${BENCH_DIR:-${TMPDIR:-/tmp}/korvex-hash-bench}
size_mib=512
data=$dir/bench-${size_mib}MiB.bin
all=(sha1 sha224 sha256 sha384 sha512 md2 md4 md5 rmd128 rmd160 rmd256 rmd320 tiger whirlpool crc32)

die() { echo "hash_bench: $*" >&2; exit 1; }
[[ -x $driver ]] || die "no driver at $driver (build the korvex-hash target, or set KORVEX_HASH)"

# The peers of an algorithm, one command prefix per line (the file is added).
peers() {
    local legacy="-provider legacy -provider default"
    case $1 in
    sha1 | sha224 | sha256 | sha384 | sha512)
        echo "openssl dgst -$1"; echo "rhash --$1"; echo "${1}sum" ;;
    md4) echo "openssl dgst -md4 $legacy"; echo "rhash --md4" ;;
    md5) echo "openssl dgst -md5"; echo "rhash --md5"; echo "md5sum" ;;
    rmd160) echo "openssl dgst -ripemd160"; echo "rhash --ripemd160" ;;
    tiger) echo "rhash --tiger" ;;
    whirlpool) echo "openssl dgst -whirlpool $legacy"; echo "rhash --whirlpool" ;;
    crc32) echo "rhash --crc32" ;;
    esac
}

mbs() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / 1e6 / s }'; }

# Peak resident set of one driver run, in MB.
peak_rss() {
    if [[ -x /usr/bin/time ]]; then
        /usr/bin/time -f %M "$driver" "$1" "$2" 2>&1 >/dev/null | tail -n1 |
            awk '{ printf "%.1f", $1 * 1024 / 1e6 }'
    else
        "$driver" "$1" "$2" >/dev/null &
        local pid=$! kb=0 v
        while v=$(awk '/^VmHWM/ { print $2 }' /proc/$pid/status 2>/dev/null); do
            [[ -n $v ]] && kb=$v
            sleep 0.01
        done
        wait "$pid" || true
        awk -v k="$kb" 'BEGIN { printf "%.1f (sampled)", k * 1024 / 1e6 }'
    fi
}

# The engine's digest must also be what each peer prints.
check_digest() {
    local algo=$1 file=$2 want got
    want=$("$driver" "$algo" "$file") || die "korvex-hash $algo failed"
    while read -r peer; do
        [[ -z $peer ]] && continue
        got=$($peer "$file" 2>/dev/null | tr 'A-F' 'a-f') || die "$peer failed"
        [[ $got == *"$want"* ]] || die "$algo: korvex-hash printed $want, $peer printed $got"
    done < <(peers "$algo")
}

big() {
    local f=$dir/sparse-4.5GiB.bin want
    mkdir -p "$dir"
    [[ -f $f ]] || truncate -s 4831838208 "$f"
    for pair in "crc32:rhash --crc32" "md5:md5sum"; do
        local algo=${pair%%:*} peer=${pair#*:}
        want=$($peer "$f" | tr 'A-F' 'a-f')
        local got
        got=$("$driver" "$algo" "$f")
        if [[ $want == *"$got"* ]]; then
            echo "4.5 GiB sparse file, $algo: $got (same as $peer)"
        else
            die "4.5 GiB $algo: korvex-hash $got, $peer $want"
        fi
    done
}

if [[ ${1:-} == --big ]]; then
    big
    exit 0
fi

algos=("$@")
[[ ${#algos[@]} -gt 0 ]] || algos=("${all[@]}")

mkdir -p "$dir"
if [[ ! -f $data ]]; then
    echo "making $data (once)" >&2
    head -c $((size_mib << 20)) /dev/urandom >"$data.part"
    mv "$data.part" "$data"
fi
bytes=$(stat -c %s "$data")
cat "$data" >/dev/null # into the page cache

# The two sides of a pair: the engine and the peer being compared.
algo="" peer_cmd=""
engine() { "$driver" "$algo" "$data"; }
peer() { $peer_cmd "$data"; } # word splitting: the peer's options

printf "%s MiB file, %s turns each of the engine and a peer; MB/s of the median wall clock,\n" "$size_mib" "$runs"
printf "ratios: median over the turns of peer time / engine time (above 1: the engine is faster)\n"
printf "%-10s %8s %-56s %8s %6s %9s %9s %6s %10s\n" algorithm engine "fastest peer" peer wall "CPU s" "peer CPU" CPU "peak RSS"
worst=""
for algo in "${algos[@]}"; do
    mapfile -t list < <(peers "$algo")
    rss=$(peak_rss "$algo" "$data")
    if [[ ${#list[@]} -eq 0 ]]; then
        # No peer to beat; one run shows the figure (md2 takes a minute).
        read -r wall cpu < <(time_run engine) || die "korvex-hash $algo failed"
        printf "%-10s %8s %-56s %8s %6s %9s %9s %6s %7s MB\n" "$algo" "$(mbs "$bytes" "$wall")" "(none has it)" - - \
            "$cpu" - - "$rss"
        continue
    fi
    check_digest "$algo" "$data"
    best_name="" best_wall="" best=()
    for peer_cmd in "${list[@]}"; do
        interleave "$runs" engine peer || continue
        # The fastest peer is the one the engine compares worst against.
        if [[ -z $best_name ]] || awk -v r="$WALL_RATIO" -v b="${best[2]}" 'BEGIN { exit !(r < b) }'; then
            best_name=$peer_cmd best_wall=$B_WALL
            best=("$A_WALL" "$A_CPU" "$WALL_RATIO" "$B_CPU" "$CPU_RATIO")
        fi
    done
    [[ -n $best_name ]] || die "no peer of $algo ran"
    ratio=$(printf "%.2f" "${best[2]}") cpu_ratio=$(printf "%.2f" "${best[4]}")
    awk -v r="$ratio" 'BEGIN { exit !(r < 1.00) }' && worst+=" $algo"
    printf "%-10s %8s %-56s %8s %6s %9.2f %9.2f %6s %7s MB\n" "$algo" "$(mbs "$bytes" "${best[0]}")" "$best_name" \
        "$(mbs "$bytes" "$best_wall")" "$ratio" "${best[1]}" "${best[3]}" "$cpu_ratio" "$rss"
done
if [[ -n $worst ]]; then
    echo "below the fastest peer (wall):$worst"
fi
