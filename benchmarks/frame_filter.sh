#!/usr/bin/env bash
# The time one 3840 × 2160 frame spends in the frame filter's colour cube pass, on one thread,
# beside ffmpeg's lut3d filter (the Debian package "ffmpeg") on the same frame and cube.
#
#   benchmarks/frame_filter.sh [--rounds N] [--frames F] [--cpu C] <build folder>
#
# The build folder is a release tree configured from this checkout, anywhere outside it, e.g.
#   cmake -S . -B /tmp/tarnivox-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNIVOX_TESTS=OFF
# The script builds bench_FrameFilter there (BUILD_JOBS jobs at most, default nproc:
# benchmarks/lib.sh) and writes nothing into the checkout, so it runs from a read-only one.
#
# Like with like, filter time against filter time, both on one thread:
# - ours: bench_FrameFilter's "cube, one thread" case (Filter/1/0), the pass over a frame held in
#   memory, real time per frame;
# - ffmpeg: the same raw BGRA frame (exported by bench_FrameFilter) and the same 33³ cube, read
#   F times (default 10) and sent to the null muxer twice, once through
#   lut3d=interp=trilinear and once through the null filter, with -threads 1 -filter_threads 1;
#   its filter time per frame is the difference of the two runs' own real times (-benchmark's
#   rtime) divided by F, so reading and unpacking the input, the process start and the muxing
#   are left out on that side as on ours.
# The sides take turns round by round (N rounds, default 5; ours first in odd rounds, ffmpeg's
# first in even ones), and the script prints each side's median time per frame, frames per
# second, the ratio, and the load average before and after. --cpu pins both to one processor.
# Without ffmpeg only our side is measured. Not part of the tests; asserts nothing.
set -euo pipefail
# shellcheck source=benchmarks/lib.sh
source "$(dirname "$0")/lib.sh"

rounds=5
frames=10
cpu=""
while [ $# -gt 1 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  sed -n '4,5p' "$0" | sed 's/^# *//' >&2
  echo "the build folder must be a configured build tree" >&2
  exit 2
fi
build=$(cd "$1" && pwd)

bench_make bench_FrameFilter
bench=$build/benchmarks/bench_FrameFilter
pin=()
if [ -n "$cpu" ]; then pin=(taskset -c "$cpu"); fi

work=$(mktemp -d "${TMPDIR:-/tmp}/frame-filter.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Our time per frame in milliseconds (one Google Benchmark run of the case).
ours() {
  if ! "${pin[@]}" "$bench" --benchmark_filter='^Filter/1/0/' --benchmark_min_time=1 --benchmark_format=json \
    >"$work/ours.json" 2>"$work/ours.log"; then
    cat "$work/ours.log" >&2
    exit 1
  fi
  python3 -c 'import json, sys; r = json.load(open(sys.argv[1]))["benchmarks"][0]; print(r["real_time"] if r["time_unit"] == "ms" else r["real_time"] / 1e6)' \
    "$work/ours.json"
}

# ffmpeg's own real time, in seconds, for the frames through the filter given.
ffmpeg_seconds() {
  "${pin[@]}" ffmpeg -hide_banner -nostdin -benchmark -threads 1 -filter_threads 1 \
    -f rawvideo -pix_fmt bgra -s 3840x2160 -stream_loop $((frames - 1)) -i "$work/frame.bgra" \
    -vf "$1" -f null - 2>&1 | sed -n 's/^bench: .*rtime=\([0-9.]*\)s$/\1/p'
}

# ffmpeg's lut3d time per frame in milliseconds.
theirs() {
  local with without
  with=$(ffmpeg_seconds "lut3d=file=$work/look.cube:interp=trilinear")
  without=$(ffmpeg_seconds null)
  python3 -c 'import sys; print((float(sys.argv[1]) - float(sys.argv[2])) * 1e3 / int(sys.argv[3]))' \
    "$with" "$without" "$frames"
}

# The frame and the cube, as the benchmark uses them.
TARNIVOX_BENCH_EXPORT=$work "$bench" --benchmark_filter='^Filter/0/0/' --benchmark_min_time=0 >/dev/null 2>&1
have_ffmpeg=true
if ! command -v ffmpeg >/dev/null 2>&1; then
  echo "ffmpeg is not installed: only our side is measured"
  have_ffmpeg=false
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$work/ours.txt"
: >"$work/theirs.txt"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ] || ! $have_ffmpeg; then
    ours >>"$work/ours.txt"
    if $have_ffmpeg; then theirs >>"$work/theirs.txt"; fi
  else
    theirs >>"$work/theirs.txt"
    ours >>"$work/ours.txt"
  fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$work/ours.txt" "$work/theirs.txt" "$rounds" <<'PY'
import statistics, sys
ours = [float(x) for x in open(sys.argv[1])]
theirs = [float(x) for x in open(sys.argv[2])]
print(f"3840x2160 BGRA, 33³ cube, one thread, medians of {sys.argv[3]} alternating rounds:")
print(f"  frame filter (cube pass)   {statistics.median(ours):8.2f} ms a frame  {1e3 / statistics.median(ours):6.2f} fps")
if theirs:
    print(f"  ffmpeg lut3d (filter time) {statistics.median(theirs):8.2f} ms a frame  {1e3 / statistics.median(theirs):6.2f} fps")
    print(f"  ffmpeg's time / ours: {statistics.median(theirs) / statistics.median(ours):.2f}")
PY
echo "load average: $load_before before, $load_after after ($(nproc) cores)"
