#!/usr/bin/env bash
# What the application costs while one of its surfaces sits open and nobody touches it: the share
# of a core it uses and how often its threads wake up.
#
#   benchmarks/idle_cpu.sh [options] <build-dir> [surface=virtual] [seconds=60]
#
#   <build-dir>  a built tree (App/Tarnivox and CLI/tvx in it), e.g. a release build outside the
#                checkout: cmake -S . -B /tmp/tarnivox-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
#                  -DTARNIVOX_TESTS=OFF -DTARNIVOX_BENCHMARKS=OFF && cmake --build /tmp/tarnivox-release
#   surface      what `tvx open` opens (virtual, studio, desk, presets, rules, links, hotkeys,
#                general, pult); "tour" for the welcome tour the first start shows; "window" for
#                the main window as it opens; "none" for the application with no window.
#   --cpu LIST   runs the application under `taskset -c LIST` (e.g. --cpu 1)
#   --click X,Y  clicks at this point of the surface's window (the main window, or the control
#                panel's for pult) once the surface is open (repeatable, in order): a help
#                button, the step of a popover
#   --key KEYS   presses these xdotool keys in that window after the clicks (repeatable); an open
#                popover takes them
#   --tvx ARGS   runs `tvx ARGS` (split at spaces) after the clicks and keys (repeatable): e.g.
#                "brightness up", whose change shows the HUD for a moment
#   --settle S   seconds between opening the surface and the first sample (default 5)
#   --hide       unmaps the application's windows before sampling: the cost once they are hidden
#   --shot FILE  writes the X screen to FILE (a PNG with ImageMagick's import, else an XWD image)
#                once the surface has settled, to check what was measured and to find the points
#                for --click
#   --log FILE   copies what the application wrote to its standard output and error to FILE
#
# Surfaces a user reaches by a click or a key, with the built-in desk (points in the control
# panel's window, 360 wide):
#   the studio help's recording symbol  --click 289,663 --click 253,677 --key Return ... pult
#     (the studio's «Подробнее», then its «?»; without --key, the help's split screen)
#   the virtual screens' introduction   --click 283,609 ... pult (--key Return twice: its third step)
#   a further step of the welcome tour  --key Right ... tour (once per step)
#   the HUD                             --tvx "brightness up" --settle 0 ... window 1.2
#
# The application runs on the built-in desk in a fresh home under a temporary folder, on an Xvfb
# server of its own with a session bus of its own, no window manager. Over the sampling window it
# reads utime+stime of /proc/<pid>/stat and the voluntary and involuntary context switches of
# every thread (/proc/<pid>/task/*/status), and prints the CPU share of one core, the wake-ups per
# second in total and per thread name, and the load average of the machine beside them. A wake-up
# is a context switch: each time a thread went to sleep or was put aside. Not part of the tests;
# measures, asserts nothing. Writes only under a temporary folder.
set -euo pipefail

usage() { sed -n '5,27p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

cpus="" settle=5 hide=0 shot="" log=""
clicks=() keys=() commands=()
while [ $# -gt 0 ]; do
  case $1 in
    --cpu) cpus=$2; shift 2 ;;
    --click) clicks+=("$2"); shift 2 ;;
    --key) keys+=("$2"); shift 2 ;;
    --tvx) commands+=("$2"); shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --hide) hide=1; shift ;;
    --shot) shot=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    -h | --help) usage ;;
    --*) echo "unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
build=$(cd "$1" && pwd)
surface=${2:-virtual}
seconds=${3:-60}
app=$build/App/Tarnivox
tvx=$build/CLI/tvx
for program in "$app" "$tvx"; do
  [ -x "$program" ] || { echo "$program is missing: build the targets Tarnivox and tvx in $build" >&2; exit 1; }
done
for tool in Xvfb xdotool dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnivox-idle.XXXXXX")
pids=()
finish() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -z "$log" ] || cp "$home/log" "$log" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# A pipe nobody writes to: a timed read on it waits without starting a process.
mkfifo "$work/idle"
exec {idle}<>"$work/idle"
pause() { read -r -t "$1" -u "$idle" _ || true; }
# Polls (every 50 ms, for 60 s at most) until the command succeeds.
await() {
  local what=$1 tries=1200
  shift
  until "$@" >/dev/null 2>&1; do
    ((--tries > 0)) || { echo "gave up waiting for $what" >&2; tail -n 20 "$home/log" >&2 || true; exit 1; }
    [ -z "${app_pid:-}" ] || kill -0 "$app_pid" 2>/dev/null || { echo "Tarnivox ended:" >&2; tail -n 20 "$home/log" >&2; exit 1; }
    pause 0.05
  done
}

# --- The X server and the session bus ---
mkfifo "$work/display"
exec {display_pipe}<>"$work/display"
Xvfb -displayfd "$display_pipe" -screen 0 5376x1200x24 -nolisten tcp 2>"$work/Xvfb.log" &
pids+=($!)
read -r -t 60 -u "$display_pipe" number || { echo "Xvfb did not start:" >&2; cat "$work/Xvfb.log" >&2; exit 1; }
export DISPLAY=:$number

home=$work/home
mkdir -p "$home/.config/io.tarnivox.Tarnivox" "$home/.local/share" "$home/.local/state"
mkdir -m 700 "$home/run"
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state
export XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb QT_ENABLE_HIGHDPI_SCALING=0
unset WAYLAND_DISPLAY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
dbus-daemon --session --fork --print-address=1 --print-pid=3 >"$work/bus" 3>"$work/bus.pid"
pids+=("$(cat "$work/bus.pid")")
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS

welcome=true
[ "$surface" = tour ] && welcome=false
echo "{\"commandLineEnabled\": true, \"welcomeSeen\": $welcome}" >"$home/.config/io.tarnivox.Tarnivox/settings.json"

# --- The application ---
launch=("$app" --desk builtin)
[ -z "$cpus" ] || launch=(taskset -c "$cpus" "${launch[@]}")
"${launch[@]}" >"$home/log" 2>&1 &
app_pid=$!
pids+=("$app_pid")
await "the control socket" "$tvx" list

# The window titled so; a search fails when a window goes while it looks (a popover closing):
# it is tried again.
titled() {
  local id tries=20
  until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ]; do
    ((--tries > 0)) || return 1
    pause 0.05
  done
  echo "$id"
}
# The window the surface opens in: the control panel's own, else the main window.
window() { if [ "$surface" = pult ]; then titled '^Пульт$'; else titled '^Tarnivox$'; fi; }
case $surface in
  none) ;;
  tour | window) await "the main window" window ;;
  *)
    # The main window first: coming up later it would take the focus, and the control panel
    # goes when it loses it.
    [ "$surface" = pult ] && await "the main window" titled '^Tarnivox$'
    "$tvx" open "$surface" >/dev/null || { echo "tvx open $surface failed" >&2; exit 1; }
    await "the surface's window" window
    ;;
esac
# Each looked up anew: a window opened at start may make way for another.
for point in "${clicks[@]}"; do
  pause 1  # the page or popover before has come to rest
  xdotool mousemove --window "$(window)" "${point%,*}" "${point#*,}" click 1
done
for key in "${keys[@]}"; do
  pause 1
  xdotool key --window "$(window)" "$key"
done
for command in "${commands[@]}"; do
  pause 1
  read -r -a words <<<"$command"
  "$tvx" "${words[@]}" >/dev/null || { echo "tvx $command failed" >&2; exit 1; }
done
if [ "$hide" = 1 ]; then
  pause 1  # a sheet or popover that opens with the surface is up
  for id in $(xdotool search --onlyvisible --pid "$app_pid" '' 2>/dev/null || true); do xdotool windowunmap "$id"; done
fi
pause "$settle"
if [ -n "$shot" ]; then
  if command -v import >/dev/null; then
    import -window root "$shot"
  elif command -v xwd >/dev/null; then
    xwd -root -silent >"$shot"
  else
    echo "neither import (package imagemagick) nor xwd (package x11-apps) is installed" >&2
    exit 1
  fi
fi

# --- Sampling ---
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$app_pid/stat"; }
# One line per thread: "<tid> <switches> <name>".
switches() {
  local task name
  for task in /proc/"$app_pid"/task/*; do
    name=$(tr ' ' '_' <"$task/comm" 2>/dev/null) || continue
    awk -v tid="${task##*/}" -v name="$name" \
      '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print tid, n, name }' "$task/status" 2>/dev/null || true
  done
}
now_ns() { date +%s%N; }

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
switches >"$work/before"
cpu_before=$(cpu_ticks)
start=$(now_ns)
pause "$seconds"
cpu_after=$(cpu_ticks)
end=$(now_ns)
switches >"$work/after"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
kill -0 "$app_pid" 2>/dev/null || { echo "Tarnivox ended while measured:" >&2; tail -n 20 "$home/log" >&2; exit 1; }

elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
threads=$(wc -l <"$work/after")
# A thread there at both ends counts its difference; one started meanwhile counts all of its own.
# The main thread is listed apart from the other threads of its name.
awk -v elapsed="$elapsed" -v cpu="$((cpu_after - cpu_before))" -v ticks="$ticks" -v surface="$surface" \
  -v threads="$threads" -v pid="$app_pid" -v per_name="$work/names" '
  NR == FNR { before[$1] = $2; next }
  {
    delta = $2 - (($1 in before) ? before[$1] : 0)
    name = ($1 == pid) ? "main_thread" : $3
    total += delta; byname[name] += delta; count[name]++
  }
  END {
    printf "surface %s, %.1f s, %d threads\n", surface, elapsed, threads
    printf "cpu        %8.2f %% of a core\n", 100 * cpu / ticks / elapsed
    printf "wake-ups   %8.1f /s in total\n", total / elapsed
    for (name in byname)
      printf "  %-16s %8.1f /s (%d thread%s)\n", name, byname[name] / elapsed, count[name],
        (count[name] > 1 ? "s" : "") >per_name
  }' "$work/before" "$work/after"
sort -k2,2 -rn "$work/names"
echo "load average $load_before before, $load_after after"
