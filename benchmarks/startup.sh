#!/usr/bin/env bash
# Start-up and idle memory of the whole application, beside a bare Qt Widgets program
# (benchmarks/hosts/BareWidgets.cpp) measured in the same run, the two alternating run by run.
#
#   benchmarks/startup.sh <build folder> [runs=10]
#
# Configures a release tree in <build folder> (outside the checkout; the checkout may be read-only)
# when it holds none, and builds Tarnivox, the bare program and bench_StartProbe there. Every run
# goes through bench_StartProbe (benchmarks/hosts/StartProbe.c), which starts the program and
# times it from the outside without launching anything while it times:
#   - ready: for Tarnivox, the control socket answering `list` (a blocking connect and read on
#     the socket once inotify has seen it appear); for the bare program, its event loop running;
#   - commands (Tarnivox): the answer to a command that waits for the displays, sent right after;
#   - first and last drawing of the main window, and how many drawings there were;
#   - idle memory (VmRSS) once the program is quiet: no drawing and under 2 % of a core for 1 s.
# Each run starts in a fresh home folder with the command-line channel switched on, on a session
# bus of the script's own, as in a desktop session: first headless (Qt's offscreen platform;
# Tarnivox runs on the built-in simulated desk), then, when Xvfb is installed, on an Xvfb server
# twice: Tarnivox with its own choice of world (the X server's displays, as a user would start
# it), and on the built-in desk (`--desk builtin`), whose monitors answer DDC/CI at a monitor's pace.
# Prints medians and the slowest run, the ratios to the bare program, and the load average before
# and after each part. Not part of the tests; it measures and asserts nothing.
#
# BENCH_CPUS=<list> pins the measured programs (taskset -c); BUILD_JOBS=<n> (3) limits the build;
# TARNIVOX_APP=<path> measures another build of the application (a before/after comparison).
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 <build folder> [runs=10]" >&2
  exit 2
fi
build=$(realpath -m "$1")
runs=${2:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
case "$build/" in "$root"/*)
  echo "the build folder must lie outside the checkout ($root)" >&2
  exit 2
  ;;
esac

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DTARNIVOX_FUZZERS=OFF -DTARNIVOX_TESTS=OFF -DTARNIVOX_BENCHMARKS=ON >/dev/null
fi
cmake --build "$build" -j"${BUILD_JOBS:-3}" --target Tarnivox bench_BareWidgets bench_StartProbe >/dev/null
app=${TARNIVOX_APP:-$build/App/Tarnivox}
bare=$build/benchmarks/bench_BareWidgets
probe=$build/benchmarks/bench_StartProbe
pin=()
[ -n "${BENCH_CPUS:-}" ] && pin=(taskset -c "$BENCH_CPUS")

work=$(mktemp -d)
xvfb_pid=""
bus_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The session bus a desktop session has; without one, D-Bus clients would try to launch their own.
if command -v dbus-daemon >/dev/null 2>&1; then
  read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -sd' ')
  export DBUS_SESSION_BUS_ADDRESS=$bus_address
fi

load() { cut -d' ' -f1-3 /proc/loadavg; }

# One run in a fresh home: kind (app or bare), run number, platform (offscreen or a display),
# part (the name of the results' files), then the application's arguments. Appends the probe's
# line to $work/<part>-<kind>.
measure() {
  local kind=$1 run=$2 platform=$3 part=$4
  shift 4
  local home="$work/home-$part-$kind-$run"
  mkdir -p "$home/.config/io.tarnivox.Tarnivox"
  mkdir -m 700 "$home/run"
  echo '{"commandLineEnabled": true}' >"$home/.config/io.tarnivox.Tarnivox/settings.json"
  local -a env=(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/.local/share"
    XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/run")
  if [ "$platform" = offscreen ]; then
    env+=(QT_QPA_PLATFORM=offscreen)
  else
    env+=(DISPLAY="$platform" QT_QPA_PLATFORM=xcb)
  fi
  local -a what=(-- "$bare")
  [ "$kind" = app ] && what=(--socket "$home/run/io.tarnivox.Tarnivox/control.sock" -- "$app" "$@")
  if ! "${env[@]}" "${pin[@]}" "$probe" "${what[@]}" >>"$work/$part-$kind" 2>"$home/log"; then
    echo "the $kind run $run ($platform) failed:" >&2
    cat "$home/log" >&2
    exit 1
  fi
}

# The median and the largest of one field ("<name> <value>" pairs on each line) of a file.
field() { awk -v f="$2" '{for (i = 1; i < NF; i += 2) if ($i == f) print $(i + 1)}' "$1" | sort -g; }
median() { field "$1" "$2" | awk '{v[NR] = $1} END {print NR ? v[int((NR + 1) / 2)] : -1}'; }
slowest() { field "$1" "$2" | tail -n 1; }

report() {  # part, title, load before, load after
  local a="$work/$1-app" b="$work/$1-bare"
  printf '\n%s, %d runs of each, alternating (load average %s before, %s after)\n' "$2" "$runs" "$3" "$4"
  printf '%-28s %14s %14s %8s\n' "median (slowest), ms" "Qt Widgets" "Tarnivox" "ratio"
  local name label
  for name in ready commands first-paint last-paint paints rss-kib; do
    case $name in
      ready) label="ready (socket answers)" ;;
      commands) label="commands (displays read)" ;;
      first-paint) label="first drawing" ;;
      last-paint) label="last drawing" ;;
      paints) label="drawings" ;;
      rss-kib) label="idle memory, MiB" ;;
    esac
    local bm am bs as
    bm=$(median "$b" "$name") am=$(median "$a" "$name") bs=$(slowest "$b" "$name") as=$(slowest "$a" "$name")
    [ "$name" = commands ] && bm=$(median "$b" ready) bs=$(slowest "$b" ready)
    awk -v l="$label" -v n="$name" -v bm="$bm" -v am="$am" -v bs="$bs" -v as="$as" 'BEGIN {
      if (bm < 0 || am < 0) { printf "%-28s %14s %14s\n", l, bm < 0 ? "—" : bm, am < 0 ? "—" : am; exit }
      if (n == "rss-kib") { bm /= 1024; am /= 1024; bs /= 1024; as /= 1024 }
      fmt = n == "paints" ? "%6d (%5d)" : "%6.1f (%5.1f)"
      printf "%-28s " fmt " " fmt " %7.2f×\n", l, bm, bs, am, as, bm ? am / bm : 0 }'
  done
}

run_part() {  # platform, part, title, then the application's arguments
  local platform=$1 part=$2 title=$3 before i
  shift 3
  : >"$work/$part-app"
  : >"$work/$part-bare"
  before=$(load)
  for ((i = 1; i <= runs; i++)); do
    if ((i % 2)); then
      measure bare "$i" "$platform" "$part"
      measure app "$i" "$platform" "$part" "$@"
    else
      measure app "$i" "$platform" "$part" "$@"
      measure bare "$i" "$platform" "$part"
    fi
  done
  report "$part" "$title" "$before" "$(load)"
}

run_part offscreen headless "Headless (offscreen), the built-in desk"

if command -v Xvfb >/dev/null 2>&1; then
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  read -r number <"$work/displayfd"
  run_part ":$number" x11 "Xvfb, the X server's displays"
  run_part ":$number" desk "Xvfb, the built-in desk" --desk builtin
else
  printf '\nXvfb is not installed: no drawing on an X server was measured.\n'
fi
