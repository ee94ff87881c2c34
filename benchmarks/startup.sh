#!/usr/bin/env bash
# Start-up and idle memory of the whole application, beside a bare Qt Widgets window that also
# answers on a local socket (benchmarks/hosts/BareWidgets.cpp), the two alternating run by run.
#
#   benchmarks/startup.sh <build folder> [runs=10]
#
# Configures a release tree in <build folder> (outside the checkout) when it holds none, and builds
# Tarnivox, the bare program and bench_StartProbe there (BUILD_JOBS jobs at most, default nproc:
# benchmarks/lib.sh). Every run goes through bench_StartProbe (benchmarks/hosts/StartProbe.c),
# which starts the program and times it from the outside without launching anything while it
# times. Like with like, both programs are asked the same way:
#   - ready: the program's local socket answering a request line (`list`; a blocking connect and
#     read once inotify has seen the socket appear): the application's control socket, the bare
#     window's socket at the same path;
#   - first and last drawing of the main window, and how many drawings there were;
#   - idle memory (VmRSS) once the program is quiet: no drawing and under 2 % of a core for 1 s.
# Each run starts in a fresh home folder with the command-line channel switched on, on a session
# bus of the script's own, as in a desktop session: first headless (Qt's offscreen platform;
# Tarnivox runs on the built-in simulated desk), then on an X server of the script's own (Xorg
# with the dummy driver and two outputs, else Xvfb) twice: Tarnivox with its own choice of world
# (the X server's displays, as a user would start it), and on the built-in desk (`--desk
# builtin`), whose monitors answer DDC/CI at a monitor's pace.
# Prints medians and the slowest run, the ratios to the bare window, the load average before and
# after each part, and a verdict against the goal on the X server's displays, where a user starts
# it: the first drawing within 1.5× the bare window's, the last within 2×. Not part of the tests; it measures and asserts nothing.
#
# BENCH_CPUS=<list> pins the measured programs (taskset -c); TARNIVOX_APP=<path> measures another
# build of the application (a before/after comparison).
set -euo pipefail
# shellcheck source=benchmarks/lib.sh
source "$(dirname "$0")/lib.sh"

first_goal=1.5
last_goal=2

if [ $# -lt 1 ]; then
  echo "usage: $0 <build folder> [runs=10]" >&2
  exit 2
fi
runs=${2:-10}
bench_build_tree "$1" -DTARNIVOX_BENCHMARKS=ON
bench_make Tarnivox bench_BareWidgets bench_StartProbe
app=${TARNIVOX_APP:-$build/App/Tarnivox}
bare=$build/benchmarks/bench_BareWidgets
probe=$build/benchmarks/bench_StartProbe
pin=()
[ -n "${BENCH_CPUS:-}" ] && pin=(taskset -c "$BENCH_CPUS")

bench_workspace tarnivox-startup
work=$bench_work
command -v dbus-daemon >/dev/null 2>&1 && bench_session_bus

# One run in a fresh home: kind (app or bare), run number, platform (offscreen or a display),
# part (the name of the results' files), then the application's arguments. Appends the probe's
# line to $work/<part>-<kind>.
measure() {
  local kind=$1 run=$2 platform=$3 part=$4
  shift 4
  local home="$work/home-$part-$kind-$run"
  local -a env
  mapfile -t env < <(bench_home "$home" '{"commandLineEnabled": true}')
  if [ "$platform" = offscreen ]; then
    env+=(QT_QPA_PLATFORM=offscreen)
  else
    env+=(DISPLAY="$platform" QT_QPA_PLATFORM=xcb)
  fi
  local socket="$home/run/io.tarnivox.Tarnivox/control.sock"
  local -a what=(--socket "$socket" -- "$bare" --socket "$socket")
  [ "$kind" = app ] && what=(--socket "$socket" -- "$app" "$@")
  if ! env "${env[@]}" "${pin[@]}" "$probe" "${what[@]}" >>"$work/$part-$kind" 2>"$home/log"; then
    echo "the $kind run $run ($platform) failed:" >&2
    cat "$home/log" >&2
    exit 1
  fi
}

# The median and the largest of one field ("<name> <value>" pairs on each line) of a file.
field() { awk -v f="$2" '{for (i = 1; i < NF; i += 2) if ($i == f) print $(i + 1)}' "$1" | sort -g; }
median() { field "$1" "$2" | bench_median; }
slowest() { field "$1" "$2" | tail -n 1; }
ratio() { awk -v a="$(median "$work/$1-app" "$2")" -v b="$(median "$work/$1-bare" "$2")" \
  'BEGIN { if (a < 0 || b <= 0) print "-1"; else printf "%.2f\n", a / b }'; }

report() {  # part, title, load before, load after, whether the goal applies (verdict)
  local a="$work/$1-app" b="$work/$1-bare"
  printf '\n%s, %d runs of each, alternating (load average %s before, %s after; %d cores)\n' "$2" "$runs" "$3" "$4" "$(nproc)"
  printf '%-28s %14s %14s %8s\n' "median (slowest), ms" "bare window" "Tarnivox" "ratio"
  local name label
  for name in ready first-paint last-paint paints rss-kib; do
    case $name in
      ready) label="ready (socket answers)" ;;
      first-paint) label="first drawing" ;;
      last-paint) label="last drawing" ;;
      paints) label="drawings" ;;
      rss-kib) label="idle memory, MiB" ;;
    esac
    awk -v l="$label" -v n="$name" -v bm="$(median "$b" "$name")" -v am="$(median "$a" "$name")" \
      -v bs="$(slowest "$b" "$name")" -v as="$(slowest "$a" "$name")" 'BEGIN {
      if (bm < 0 || am < 0) { printf "%-28s %14s %14s\n", l, bm < 0 ? "—" : bm, am < 0 ? "—" : am; exit }
      if (n == "rss-kib") { bm /= 1024; am /= 1024; bs /= 1024; as /= 1024 }
      fmt = n == "paints" ? "%6d (%5d)" : "%6.1f (%5.1f)"
      printf "%-28s " fmt " " fmt " %7.2f×\n", l, bm, bs, am, as, bm ? am / bm : 0 }'
  done
  [ "${5:-}" = verdict ] || return 0
  local first last
  first=$(ratio "$1" first-paint) last=$(ratio "$1" last-paint)
  if [ "$first" = -1 ] || [ "$last" = -1 ]; then
    bench_verdict 1 "no drawing of one of the windows was seen (goal: first drawing ≤ ${first_goal}×, last ≤ ${last_goal}× the bare window's)"
    return
  fi
  local met=1
  bench_within "$first" '<=' "$first_goal" && bench_within "$last" '<=' "$last_goal" && met=0
  bench_verdict "$met" "first drawing ${first}× the bare window's (goal ≤ ${first_goal}×), last ${last}× (goal ≤ ${last_goal}×)"
}

run_part() {  # platform, part, title, "verdict" or "", then the application's arguments
  local platform=$1 part=$2 title=$3 verdict=$4 before
  shift 4
  : >"$work/$part-app"
  : >"$work/$part-bare"
  before=$(bench_load)
  app_run() { measure app "$1" "$platform" "$part" "${arguments[@]}"; }
  bare_run() { measure bare "$1" "$platform" "$part"; }
  arguments=("$@")
  bench_alternate "$runs" bare_run app_run
  report "$part" "$title" "$before" "$(bench_load)" "$verdict"
}

# The goal is the X world's, where a user starts it: the other parts are shown beside it. The
# built-in desk's window waits for its monitors' levels over DDC/CI, at a monitor's pace.
run_part offscreen headless "Headless (offscreen), the built-in desk" ""

if command -v Xvfb >/dev/null 2>&1 || command -v Xorg >/dev/null 2>&1; then
  bench_x_outputs 2
  run_part "$bench_display" x11 "$bench_x_server, the X server's displays" verdict
  run_part "$bench_display" desk "$bench_x_server, the built-in desk" "" --desk builtin
else
  printf '\nNeither Xorg nor Xvfb is installed: no drawing on an X server was measured.\n'
  bench_verdict 1 "not measured: the goal is the X server's (first drawing ≤ ${first_goal}×, last ≤ ${last_goal}× the bare window's)"
fi
