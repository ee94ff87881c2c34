#!/bin/sh
# Frames per second of a 3840 × 2160 frame through the frame filter (bench_FrameFilter), and
# beside it, on the same raw frame and cube with as many threads, ffmpeg's lut3d filter (the
# Debian package "ffmpeg"); that column is skipped when ffmpeg is not installed.
# Usage: benchmarks/frame_filter.sh [build folder, default build/release]
set -eu
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
threads=$(nproc)
TARNIVOX_BENCH_EXPORT=$work "$build/benchmarks/bench_FrameFilter" --benchmark_counters_tabular=true
if ! command -v ffmpeg >/dev/null 2>&1; then
  echo "ffmpeg is not installed: the lut3d column is skipped"
  exit 0
fi
frames=120
start=$(date +%s.%N)
ffmpeg -hide_banner -loglevel error -threads "$threads" -filter_threads "$threads" \
  -f rawvideo -pix_fmt bgra -s 3840x2160 -stream_loop $((frames - 1)) -i "$work/frame.bgra" \
  -vf "lut3d=file=$work/look.cube:interp=trilinear" -f null -
end=$(date +%s.%N)
echo "ffmpeg lut3d, $threads threads: $(echo "$frames / ($end - $start)" | bc -l | cut -c1-6) fps (decoding the raw input included)"
