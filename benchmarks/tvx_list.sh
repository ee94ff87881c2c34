#!/usr/bin/env bash
# The round trip of `tvx list` against the running application on a real X server, beside
# `xrandr --listmonitors` on the same server: each asks for the displays and prints them.
#
#   benchmarks/tvx_list.sh [--runs N] [--cpu C] [--app-cpu A] [--outputs O] <build folder>
#
# Configures a release tree in <build folder> (outside the checkout) when it holds none, and builds
# Tarnivox, tvx and bench_AlternateRuns there (BUILD_JOBS jobs at most, default nproc:
# benchmarks/lib.sh). Starts an X server of its own (Xorg with the dummy driver and O outputs of
# 1920x1080 side by side, default 4; without it, Xvfb), a session bus, and Tarnivox in a fresh home
# with the command-line channel switched on, on that server's displays as a user would start it;
# ready once `tvx list` answers. Both tools must list every output. Then bench_AlternateRuns
# (benchmarks/hosts/AlternateRuns.c) times the two in turn, run by run (each time from the spawn
# to the exit of one process, after warm-up runs), N runs of each (default 200), and prints each
# side's median, 10th and 90th percentile and the ratio of the medians, with the load average
# before and after, and a verdict against the goal: `tvx list` no slower than
# `xrandr --listmonitors`. --cpu pins the two tools (taskset -c), --app-cpu the application.
# Not part of the tests; asserts nothing.
set -euo pipefail
# shellcheck source=benchmarks/lib.sh
source "$(dirname "$0")/lib.sh"

goal=1.0
runs=200
cpu=""
app_cpu=""
outputs=4
while [ $# -gt 1 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --app-cpu) app_cpu=$2; shift 2 ;;
    --outputs) outputs=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ]; then
  sed -n '5p' "$0" | sed 's/^# *//' >&2
  exit 2
fi
for tool in xrandr dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
bench_build_tree "$1" -DTARNIVOX_BENCHMARKS=ON
bench_make Tarnivox tvx bench_AlternateRuns
app=${TARNIVOX_APP:-$build/App/Tarnivox}
tvx=$build/CLI/tvx
runner=$build/benchmarks/bench_AlternateRuns
xrandr=$(command -v xrandr)
pin() { if [ -n "$1" ]; then printf '%s\n' taskset -c "$1"; fi; }

bench_workspace tarnivox-list
bench_x_outputs "$outputs"
bench_session_bus
mapfile -t session < <(bench_home "$bench_work/home" '{"commandLineEnabled": true}')
session+=(DISPLAY="$bench_display" QT_QPA_PLATFORM=xcb)
mapfile -t app_pin < <(pin "$app_cpu")
env "${session[@]}" "${app_pin[@]}" "$app" >"$bench_work/app.log" 2>&1 &
app_pid=$!
bench_keep "$app_pid"
bench_await "the application's control socket" "$app_pid" "$bench_work/app.log" env "${session[@]}" "$tvx" list

ours=$(env "${session[@]}" "$tvx" list)
theirs=$(env "${session[@]}" "$xrandr" --listmonitors)
echo "$bench_x_server; tvx list prints:"
sed 's/^/  /' <<<"$ours"
echo "xrandr --listmonitors prints:"
sed 's/^/  /' <<<"$theirs"
if [ "$bench_x_server" != "${bench_x_server#Xorg}" ]; then
  for ((i = 0; i < outputs; i++)); do
    if ! grep -q "DUMMY$i" <<<"$ours" || ! grep -q "DUMMY$i" <<<"$theirs"; then
      echo "DUMMY$i is missing from one of the lists" >&2
      exit 1
    fi
  done
fi

load_before=$(bench_load)
mapfile -t tools_pin < <(pin "$cpu")
env "${session[@]}" "${tools_pin[@]}" "$runner" "$runs" "tvx list" "$tvx" list -- "xrandr" "$xrandr" --listmonitors |
  tee "$bench_work/times"
echo "load average: $load_before before, $(bench_load) after ($(nproc) cores)"
ratio=$(sed -n 's/^ratio of medians.*: //p' "$bench_work/times")
met=1
bench_within "$ratio" '<=' "$goal" && met=0
bench_verdict "$met" "tvx list takes ${ratio}× the time of xrandr --listmonitors (goal ≤ ${goal}×)"
