#!/usr/bin/env bash
# The X server's screen capture (Linux/Capture) beside ffmpeg's x11grab, on an Xorg of the run's
# own with the dummy driver: a 1920 × 1080 output and a 2560 × 1440 one, each captured whole at
# 60 frames a second.
#
#   benchmarks/x11_capture.sh [--rounds N] [--seconds S] <build folder>
#
# The build folder is a release tree configured from this checkout, anywhere outside it (see
# benchmarks/lib.sh); the script builds bench_X11Capture there (benchmarks/hosts/X11Capture.cpp)
# and writes nothing into the checkout.
#
# For each output:
# - CPU per frame while a test client repaints the whole output 60 times a second, then while it
#   repaints a window a quarter of the output's area (a video in a window): ours
#   (`bench_X11Capture capture`, its own user + system time over its complete frames) and ffmpeg
#   (`ffmpeg -f x11grab -framerate 60 -draw_mouse 0 … -f null -`, its -benchmark utime + stime
#   over its frames), each with the X server's time over the same run (/proc/<Xorg>/stat), the
#   two sides taking turns round by round (N rounds, default 3, S seconds each, default 5);
# - the same for our capture with a window of its own left out (the filter windows' case):
#   composed on the server, against the plain capture, ours and the server's time together;
# - change-to-frame latency: a test client's fill to the first of our frames that shows it
#   (60 samples at odd moments), the median;
# - an unchanged screen's cost: our capture for S seconds of a still output, in % of one core,
#   ours and the server's.
# Goals: ≤ 0.6 × ffmpeg's CPU per frame (ours + server against ffmpeg + server), latency median
# ≤ 10 ms, an unchanged screen ≤ 0.5 % of a core, the composition ≤ 2 × the plain capture.
# Not part of the tests; asserts nothing.
set -euo pipefail
# shellcheck source=benchmarks/lib.sh
source "$(dirname "$0")/lib.sh"

rounds=3
seconds=5
while [ $# -gt 1 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ]; then
  sed -n '6p' "$0" | sed 's/^# *//' >&2
  exit 2
fi
bench_build_tree "$1"
bench_make bench_X11Capture
bench=$build/benchmarks/bench_X11Capture
bench_workspace x11-capture
echo "load before: $(bench_load)"
bench_x_outputs 1
xorg_pid=${bench_pids[-1]}
bench_xrandr_output DUMMY1 2560 1440 1920
DISPLAY=$bench_display xrandr >/dev/null
echo "server: $bench_x_server, and DUMMY1 at 2560x1440"
has_ffmpeg=1
command -v ffmpeg >/dev/null 2>&1 || { has_ffmpeg=0; echo "ffmpeg is not installed: our side only"; }

# The X server's processor time so far, in seconds (user + system, clock ticks).
server_time() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$xorg_pid/stat"; }
# a ÷ b, 4 decimals; -1 when b is not above 0.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", (b > 0 ? a / b : -1) }'; }

# Per frame, in milliseconds: "<process> <X server> <frames>" from the two processor times
# (seconds) and the frame count.
per_frame() { awk -v c="$1" -v x="$2" -v f="$3" 'BEGIN { if (f > 0) printf "%.4f %.4f %d\n", c * 1000 / f, x * 1000 / f, f; else print "-1 -1 0" }'; }

# One run of ours over the rectangle (with a window of its own left out when `exclude` says so);
# appends its line to `work_file`.
rect=""
exclude=""
ours_run() {
  local line
  # shellcheck disable=SC2086 # the rectangle is four words
  line=$(BENCH_SERVER_PID=$xorg_pid "$bench" capture "$bench_display" $rect "$seconds" $exclude)
  per_frame "$(awk '{ print $4 }' <<<"$line")" "$(awk '{ print $6 }' <<<"$line")" "$(awk '{ print $2 }' <<<"$line")" \
    >>"$work_file"
}
ffmpeg_run() {
  local before after log frames cpu x y w h
  read -r x y w h <<<"$rect"
  log=$bench_work/ffmpeg.log
  before=$(server_time)
  ffmpeg -hide_banner -nostdin -benchmark -f x11grab -framerate 60 -draw_mouse 0 -video_size "${w}x${h}" \
    -i "$bench_display+$x,$y" -t "$seconds" -f null - >"$log" 2>&1
  after=$(server_time)
  frames=$(tr '\r' '\n' <"$log" | sed -n 's/^frame= *\([0-9]*\).*/\1/p' | tail -n 1)
  cpu=$(sed -n 's/.*bench: utime=\([0-9.]*\)s stime=\([0-9.]*\)s.*/\1 \2/p' "$log" | awk '{ print $1 + $2 }')
  per_frame "$cpu" "$(awk -v a="$after" -v b="$before" 'BEGIN { print a - b }')" "${frames:-0}" >>"$ffmpeg_file"
}
median_of() { awk -v c="$2" '{ print $c }' "$1" | bench_median; }
sum_median() { awk '{ print $1 + $2 }' "$1" | bench_median; }

verdicts=()
for size in "0 0 1920 1080" "1920 0 2560 1440"; do
  rect=$size
  read -r x y w h <<<"$rect"
  echo
  echo "== ${w}x${h} at 60 frames/s =="
  excluded_file=$bench_work/excluded.$w
  : >"$excluded_file"
  plain_ours() {
    exclude=""
    ours_run
  }
  composed_ours() {
    local saved=$work_file
    work_file=$excluded_file
    exclude=exclude
    ours_run
    work_file=$saved
    exclude=""
  }
  # A test client repainting, every frame, the whole output, then a window a quarter of its area
  # (a video playing in a window): ffmpeg fetches the whole output each time either way.
  for change in whole window; do
    work_file=$bench_work/ours.$w.$change
    ffmpeg_file=$bench_work/ffmpeg.$w.$change
    : >"$work_file"
    : >"$ffmpeg_file"
    painted=$rect
    [ "$change" = whole ] || painted="$((x + w / 4)) $((y + h / 4)) $((w / 2)) $((h / 2))"
    total=$(awk -v r="$rounds" -v s="$seconds" 'BEGIN { print r * (s + 2) * 3 + 10 }')
    # shellcheck disable=SC2086
    "$bench" paint "$bench_display" $painted "$total" &
    painter=$!
    bench_keep "$painter"
    bench_pause 0.5
    if ((has_ffmpeg)); then bench_alternate "$rounds" plain_ours ffmpeg_run; else bench_alternate "$rounds" plain_ours true; fi
    [ "$change" = window ] || bench_alternate "$rounds" composed_ours true
    kill "$painter" 2>/dev/null || true
    wait "$painter" 2>/dev/null || true
    echo "-- the $change output changing every frame --"
    echo "ours:   $(median_of "$work_file" 1) ms CPU per frame, X server $(median_of "$work_file" 2) ms ($(median_of "$work_file" 3) frames in ${seconds} s)"
    if ((has_ffmpeg)); then
      echo "ffmpeg: $(median_of "$ffmpeg_file" 1) ms CPU per frame, X server $(median_of "$ffmpeg_file" 2) ms ($(median_of "$ffmpeg_file" 3) frames in ${seconds} s)"
      share=$(ratio "$(sum_median "$work_file")" "$(sum_median "$ffmpeg_file")")
      echo "ours + server against ffmpeg + server: $share"
      bench_within "$share" "<=" 0.6 && met=0 || met=1
      verdicts+=("$(bench_verdict "$met" "${w}x${h}, $change changing: CPU per frame $share × ffmpeg's (goal ≤ 0.6)")")
    fi
    [ "$change" = whole ] && plain_file=$work_file
  done
  work_file=$plain_file
  composed=$(sum_median "$excluded_file")
  plain=$(sum_median "$work_file")
  cost=$(ratio "$composed" "$plain")
  echo "with a window left out (composed): $(median_of "$excluded_file" 1) ms ours, $(median_of "$excluded_file" 2) ms server per frame: $cost × the plain capture"
  bench_within "$cost" "<=" 2 && met=0 || met=1
  verdicts+=("$(bench_verdict "$met" "${w}x${h}: composition $cost × the plain capture (goal ≤ 2)")")

  # shellcheck disable=SC2086
  latency=$("$bench" latency "$bench_display" $rect 60 | awk '$1 >= 0' | bench_median)
  echo "change to frame: median $latency ms"
  bench_within "$latency" "<=" 10 && met=0 || met=1
  verdicts+=("$(bench_verdict "$met" "${w}x${h}: change-to-frame latency median $latency ms (goal ≤ 10 ms)")")

  # shellcheck disable=SC2086
  line=$(BENCH_SERVER_PID=$xorg_pid "$bench" capture "$bench_display" $rect "$seconds")
  idle=$(awk -v s="$seconds" '{ printf "%.3f", $4 / s * 100 }' <<<"$line")
  idle_server=$(awk -v s="$seconds" '{ printf "%.3f", $6 / s * 100 }' <<<"$line")
  echo "unchanged screen: ours $idle % of a core, X server $idle_server % ($(awk '{ print $2 }' <<<"$line") frames)"
  bench_within "$idle" "<=" 0.5 && met=0 || met=1
  verdicts+=("$(bench_verdict "$met" "${w}x${h}: an unchanged screen costs $idle % of a core (goal ≤ 0.5 %)")")
done
echo
echo "load after: $(bench_load)"
for verdict in "${verdicts[@]}"; do echo "$verdict"; done
