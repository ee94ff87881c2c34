#!/usr/bin/env bash
# A video filter shown over the display it filters, the whole chain at 1920 × 1080: the X
# server's screen capture of the display without our window, the frame filter's 33³ colour cube,
# and the filter window drawing the result on the screen through Qt's xcb platform, on an Xorg of
# the run's own with the dummy driver, while a test client repaints the whole display 60 times a
# second under the window.
#
#   benchmarks/filter_chain.sh [--rounds N] [--seconds S] [--warm-up W] [--cpus A,B] <build folder>
#
# The build folder is a release tree configured from this checkout, anywhere outside it (see
# benchmarks/lib.sh); the script builds bench_FilterChain (benchmarks/hosts/FilterChain.cpp, the
# application's own capture, filter and window built as its Linux world builds them on X) and
# bench_X11Capture (whose `paint` role is the test client) there, and writes nothing into the
# checkout.
#
# Each round runs the chain twice, once with a pass whose colours go through the cube and once
# with the identity pass as the anchor (the captured frame shown as it is: the same chain without
# the filter's work; the application itself shows no cover for that pass), the two taking turns
# (N rounds, default 3); each run counts for S seconds (default 10) after a warm-up of W (default
# 2): the frames the window drew (each a picture it had not drawn before), the complete frames
# the capture delivered and all the window's drawings, a second; our process's user + system
# time and the X server's
# (/proc/<Xorg>/stat) over the same seconds, in cores. Ours runs pinned to two processors (default
# the last two), the X server and the test client on the others. Prints the medians with the load
# before and after. Goal: at least 57 frames shown a second (95 % of 60) with the cube, ours on at
# most two cores. Not part of the tests; asserts nothing.
set -euo pipefail
# shellcheck source=benchmarks/lib.sh
source "$(dirname "$0")/lib.sh"

rounds=3
seconds=10
warm_up=2
processors=$(getconf _NPROCESSORS_ONLN)
cpus="$((processors - 2)),$((processors - 1))"
while [ $# -gt 1 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --warm-up) warm_up=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ]; then
  sed -n '8p' "$0" | sed 's/^# *//' >&2
  exit 2
fi
if ! [[ $cpus =~ ^[0-9]+,[0-9]+$ ]] || [ "${cpus%,*}" = "${cpus#*,}" ]; then
  echo "--cpus takes two different processors, e.g. 6,7" >&2
  exit 2
fi
# The other processors, for the X server and the test client.
others=""
for ((i = 0; i < processors; i++)); do
  [[ ,$cpus, == *,$i,* ]] || others+="${others:+,}$i"
done
if [ -z "$others" ]; then
  echo "the machine has no processor left for the X server beside $cpus" >&2
  exit 2
fi

bench_build_tree "$1"
bench_make bench_FilterChain bench_X11Capture
bench=$build/benchmarks/bench_FilterChain
painter=$build/benchmarks/bench_X11Capture
bench_workspace filter-chain
echo "load before: $(bench_load)"
bench_session_bus
# A runtime folder of the run's own, as a session has one.
export XDG_RUNTIME_DIR=$bench_work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
bench_x_outputs 1
xorg_pid=${bench_pids[-1]}
taskset -a -p -c "$others" "$xorg_pid" >/dev/null
echo "server: $bench_x_server"
echo "ours on processors $cpus; the X server and the test client on $others"

# The test client repaints the whole output every frame for the whole run.
total=$(awk -v r="$rounds" -v s="$seconds" -v w="$warm_up" 'BEGIN { print r * 2 * (s + w + 5) + 10 }')
taskset -c "$others" "$painter" paint "$bench_display" 0 0 1920 1080 "$total" &
bench_keep $!
bench_pause 0.5

# One run of the chain with the pass given (cube or identity); appends to its file "<shown a
# second> <captured a second> <drawings a second> <our cores> <the server's cores> <size>", and
# keeps the frame filter's number of workers.
run() {
  local pass=$1 line
  line=$(BENCH_SERVER_PID=$xorg_pid taskset -c "$cpus" "$bench" "$bench_display" "$pass" "$warm_up" "$seconds" \
    2>"$bench_work/$pass.log") || {
    echo "the $pass run failed:" >&2
    tail -n 20 "$bench_work/$pass.log" >&2
    exit 1
  }
  awk '{ s = $8; printf "%.2f %.2f %.2f %.3f %.3f %s\n", $2 / s, $4 / s, $6 / s, $10 / s, $12 / s, $16 }' \
    <<<"$line" >>"$bench_work/$pass"
  helpers=$(awk '{ print $14 }' <<<"$line")
}
cube_run() { run cube; }
identity_run() { run identity; }
: >"$bench_work/cube"
: >"$bench_work/identity"
helpers=0
bench_alternate "$rounds" cube_run identity_run
echo "load after: $(bench_load)"

median_of() { awk -v c="$2" '{ print $c }' "$bench_work/$1" | bench_median; }
report() {
  local pass=$1 name=$2
  printf '%-26s shown %6.2f frames/s (captured %6.2f/s, drawings %6.2f/s), ours %.3f cores, X server %.3f cores\n' \
    "$name:" "$(median_of "$pass" 1)" "$(median_of "$pass" 2)" "$(median_of "$pass" 3)" "$(median_of "$pass" 4)" \
    "$(median_of "$pass" 5)"
}
echo
echo "== 1920x1080, the whole output repainted 60 times a second; medians of $rounds rounds of ${seconds} s after ${warm_up} s =="
echo "pictures shown: $(sort -u <(awk '{ print $6 }' "$bench_work/cube" "$bench_work/identity") | paste -sd' ')"
echo "frame filter: $helpers worker threads beside the frames thread"
report cube "33³ colour cube"
report identity "identity pass (anchor)"
# Whether the window kept up with the capture (the capture's own rate against the test client's
# 60 is in the line above).
drawn() { awk -v a="$(median_of "$1" 1)" -v b="$(median_of "$1" 2)" 'BEGIN { printf "%.3f", (b > 0 ? a / b : -1) }'; }
echo "drawn of captured: $(drawn cube) with the cube, $(drawn identity) with the identity pass"
shown=$(median_of cube 1)
cores=$(median_of cube 4)
bench_within "$shown" ">=" 57 && met=0 || met=1
bench_verdict "$met" "capture → 33³ cube → shown at 1920x1080: median $shown frames/s shown (goal ≥ 57 of 60) with ours on two processors ($cores cores used)"
