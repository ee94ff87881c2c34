#!/usr/bin/env bash
# What the application costs while one of its surfaces sits open and nobody touches it, beside a
# bare Qt Widgets window idling on the same X server (benchmarks/hosts/BareWidgets.cpp): the share
# of a core each uses and how often its threads wake up.
#
#   benchmarks/idle_cpu.sh [options] <build folder> [surface=virtual] [seconds=60]
#
#   <build folder> a release tree outside the checkout; configured there when it holds none, and
#                Tarnivox, tvx and bench_BareWidgets built (BUILD_JOBS jobs at most, default
#                nproc: benchmarks/lib.sh)
#   surface      what `tvx open` opens (virtual, studio, desk, presets, rules, links, hotkeys,
#                general, pult); "tour" for the welcome tour the first start shows; "window" for
#                the main window as it opens; "none" for the application with no window.
#   seconds      how long each of the two is sampled, in all, over the rounds
#   --rounds N   the rounds (default 5): in each, the application and the bare window are sampled
#                in turn, seconds/N each, the application first in odd rounds
#   --cpu LIST   runs the application and the bare window under `taskset -c LIST` (e.g. --cpu 1)
#   --click X,Y  clicks at this point of the surface's window (the main window, or the control
#                panel's for pult) once the surface is open (repeatable, in order): a help
#                button, the step of a popover
#   --key KEYS   presses these xdotool keys in that window after the clicks (repeatable); an open
#                popover takes them
#   --tvx ARGS   runs `tvx ARGS` (split at spaces) after the clicks and keys (repeatable): e.g.
#                "brightness up", whose change shows the HUD for a moment
#   --settle S   seconds between opening the surface and the first sample (default 5)
#   --hide       unmaps the application's windows and the bare one before sampling: the cost once
#                they are hidden
#   --shot FILE  writes the X screen to FILE (a PNG with ImageMagick's import, else an XWD image)
#                once the surface has settled, to check what was measured and to find the points
#                for --click
#   --log FILE   writes what the application writes to its standard output and error to FILE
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
# server of its own with a session bus of its own, no window manager; the bare window runs beside
# it on the same server for the whole run. Over each sample it reads utime+stime of
# /proc/<pid>/stat and the context switches of every thread (/proc/<pid>/task/*/status). A
# wake-up is a voluntary switch: the thread went to sleep (a poll, a wait) and was woken again;
# an involuntary switch (the thread was put aside while it could still run, as happens on a busy
# machine) is no wake-up and is shown apart. Prints the medians over the rounds of the CPU share
# of one core and of the wake-ups per second of both, the application's wake-ups per thread name
# (all rounds), the load average of the machine before and after, and a verdict against the
# goal: the open surface costs at most 1 % of a core more than the bare window. Not part of the
# tests; measures, asserts nothing. Writes only under a temporary folder.
set -euo pipefail
# shellcheck source=benchmarks/lib.sh
source "$(dirname "$0")/lib.sh"

# The goal: at most this share of a core (in %) above the bare window's.
goal=1.0

usage() { sed -n '6,31p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

cpus="" settle=5 hide=0 shot="" log="" rounds=5
clicks=() keys=() commands=()
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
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
surface=${2:-virtual}
seconds=${3:-60}
for tool in Xvfb xdotool dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
bench_build_tree "$1" -DTARNIVOX_BENCHMARKS=ON
bench_make Tarnivox tvx bench_BareWidgets
app=${TARNIVOX_APP:-$build/App/Tarnivox}
tvx=$build/CLI/tvx
bare=$build/benchmarks/bench_BareWidgets

bench_workspace tarnivox-idle
work=$bench_work
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")

# --- The X server, the session bus and the home ---
bench_xvfb 5376x1200
export DISPLAY=$bench_display
bench_session_bus
welcome=true
[ "$surface" = tour ] && welcome=false
mapfile -t session < <(bench_home "$work/home" "{\"commandLineEnabled\": true, \"welcomeSeen\": $welcome}")
# The environment of everything started from here on.
for assignment in "${session[@]}"; do
  if [[ $assignment == *=* ]]; then export "${assignment?}"; fi
done
export QT_QPA_PLATFORM=xcb QT_ENABLE_HIGHDPI_SCALING=0
unset WAYLAND_DISPLAY QT_LINUX_ACCESSIBILITY_ALWAYS_ON
app_log=${log:-$work/app.log}

# --- The bare window, first: coming up later it might take the focus from the surface ---
"${pin[@]}" "$bare" -geometry 980x620+4300+0 >"$work/bare.log" 2>&1 &
bare_pid=$!
bench_keep "$bare_pid"
bench_await "the bare window" "$bare_pid" "$work/bare.log" xdotool search --onlyvisible --pid "$bare_pid" ''

# --- The application ---
"${pin[@]}" "$app" --desk builtin >"$app_log" 2>&1 &
app_pid=$!
bench_keep "$app_pid"
await() { local what=$1; shift; bench_await "$what" "$app_pid" "$app_log" "$@"; }
await "the control socket" "$tvx" list

# The window titled so; a search fails when a window goes while it looks (a popover closing):
# it is tried again.
titled() {
  local id tries=20
  until id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ]; do
    ((--tries > 0)) || return 1
    bench_pause 0.05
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
  bench_pause 1  # the page or popover before has come to rest
  xdotool mousemove --window "$(window)" "${point%,*}" "${point#*,}" click 1
done
for key in "${keys[@]}"; do
  bench_pause 1
  xdotool key --window "$(window)" "$key"
done
for command in "${commands[@]}"; do
  bench_pause 1
  read -r -a words <<<"$command"
  "$tvx" "${words[@]}" >/dev/null || { echo "tvx $command failed" >&2; exit 1; }
done
if [ "$hide" = 1 ]; then
  bench_pause 1  # a sheet or popover that opens with the surface is up
  for pid in "$app_pid" "$bare_pid"; do
    for id in $(xdotool search --onlyvisible --pid "$pid" '' 2>/dev/null || true); do xdotool windowunmap "$id"; done
  done
fi
bench_pause "$settle"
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
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
# One line per thread of the process: "<tid> <voluntary> <involuntary> <name>".
switches() {
  local task name
  for task in /proc/"$1"/task/*; do
    name=$(tr ' ' '_' <"$task/comm" 2>/dev/null) || continue
    awk -v tid="${task##*/}" -v name="$name" '
      /^voluntary_ctxt_switches:/ { v = $2 } /^nonvoluntary_ctxt_switches:/ { n = $2 }
      END { print tid, v, n, name }' "$task/status" 2>/dev/null || true
  done
}
now_ns() { date +%s%N; }
share=$(awk -v s="$seconds" -v r="$rounds" 'BEGIN { printf "%.3f", s / r }')

# One sample of a side (app or bare): appends "<cpu %> <wake-ups/s> <involuntary/s> <threads>" to
# $work/<side>, and "<name> <tid> <wake-ups>" per thread to $work/<side>.threads. A thread there
# at both ends counts its difference; one started meanwhile counts all of its own. The main thread
# is listed apart from the other threads of its name.
sample() {
  local side=$1 pid cpu_before cpu_after start end
  pid=$app_pid
  [ "$side" = bare ] && pid=$bare_pid
  switches "$pid" >"$work/before"
  cpu_before=$(cpu_ticks "$pid")
  start=$(now_ns)
  bench_pause "$share"
  cpu_after=$(cpu_ticks "$pid")
  end=$(now_ns)
  switches "$pid" >"$work/after"
  kill -0 "$pid" 2>/dev/null || { echo "the $side side ended while measured" >&2; exit 1; }
  awk -v elapsed="$(((end - start) / 1000))" -v cpu="$((cpu_after - cpu_before))" -v ticks="$ticks" -v pid="$pid" \
    -v out="$work/$side" -v threads="$work/$side.threads" '
    NR == FNR { voluntary[$1] = $2; involuntary[$1] = $3; next }
    {
      wakes = $2 - (($1 in voluntary) ? voluntary[$1] : 0)
      puts = $3 - (($1 in involuntary) ? involuntary[$1] : 0)
      name = ($1 == pid) ? "main_thread" : $4
      total += wakes; aside += puts; n++
      printf "%s %s %d\n", name, $1, wakes >>threads
    }
    END {
      s = elapsed / 1e6
      printf "%.3f %.2f %.2f %d\n", 100 * cpu / ticks / s, total / s, aside / s, n >>out
    }' "$work/before" "$work/after"
}
app_sample() { sample app; }
bare_sample() { sample bare; }

: >"$work/app"
: >"$work/bare"
load_before=$(bench_load)
bench_alternate "$rounds" app_sample bare_sample
load_after=$(bench_load)

median() { awk -v k="$2" '{ print $k }' "$work/$1" | bench_median; }
printf 'surface %s; %d rounds of %s s a side, alternating; medians (load average %s before, %s after; %d cores)\n' \
  "$surface" "$rounds" "$share" "$load_before" "$load_after" "$(nproc)"
printf '%-24s %14s %14s\n' "" "bare window" "Tarnivox"
printf '%-24s %14s %14s\n' "cpu, % of a core" "$(median bare 1)" "$(median app 1)"
printf '%-24s %14s %14s\n' "wake-ups /s" "$(median bare 2)" "$(median app 2)"
printf '%-24s %14s %14s\n' "involuntary switches /s" "$(median bare 3)" "$(median app 3)"
printf '%-24s %14s %14s\n' "threads" "$(median bare 4)" "$(median app 4)"
echo "Tarnivox's wake-ups per thread name, all rounds:"
awk -v seconds="$seconds" '{ wakes[$1] += $3; if (!(($1, $2) in seen)) { seen[$1, $2] = 1; threads[$1]++ } }
  END { for (name in wakes) printf "  %-16s %8.1f /s (%d thread%s)\n", name, wakes[name] / seconds, threads[name],
          (threads[name] > 1 ? "s" : "") }' "$work/app.threads" | sort -k2,2 -rn
difference=$(awk -v a="$(median app 1)" -v b="$(median bare 1)" 'BEGIN { printf "%.2f", a - b }')
met=1
bench_within "$difference" '<=' "$goal" && met=0
bench_verdict "$met" "the open surface ($surface) costs ${difference} % of a core more than the bare window (goal ≤ ${goal} %)"
