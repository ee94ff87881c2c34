#!/usr/bin/env bash
# Start-up and idle memory of the whole application on the built-in desk, beside a bare Qt
# Widgets program measured in the same run.
#
#   benchmarks/startup.sh [runs=10]
#
# Builds a release tree (build/bench). For Tarnivox, "ready" is the control socket answering: the
# time from starting the process until `tvx list` first succeeds, tried as soon as the socket
# exists (the wait before starts no process, so it takes no time from the program it measures);
# "commands" is the time until a command that waits for the displays is answered (one sent right
# after). For the bare program "ready" is its "ready" line. Each run starts in a fresh home folder, headless (Qt's
# offscreen platform), with the command-line channel switched on; after 3 s of idling the
# resident memory (VmRSS) is read, then the process gets SIGTERM. Prints the median and the
# slowest of each, and the ratios. Not part of the tests; measures, asserts nothing.
set -euo pipefail

runs=${1:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DTARNIVOX_FUZZERS=OFF -DTARNIVOX_TESTS=OFF >/dev/null
cmake --build build/bench -j4 --target Tarnivox tvx bench_BareWidgets >/dev/null
app=build/bench/App/Tarnivox
tvx=build/bench/CLI/tvx
bare=build/bench/benchmarks/bench_BareWidgets

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A pipe nobody writes to: a timed read on it waits without starting a process.
mkfifo "$work/idle"
exec {idle}<>"$work/idle"
pause() { read -r -t "$1" -u "$idle" _ || true; }

now_ms() { date +%s%3N; }
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# One run in a fresh home: prints "<ms to ready> <idle KiB> <ms to commands>".
measure() {
  local kind=$1
  local home="$work/home-$kind-$2"
  mkdir -p "$home/.config/io.tarnivox.Tarnivox"
  mkdir -m 700 "$home/run"
  echo '{"commandLineEnabled": true}' >"$home/.config/io.tarnivox.Tarnivox/settings.json"
  local -a env=(env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
    XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen)
  local start pid ready commands
  start=$(now_ms)
  if [ "$kind" = app ]; then
    "${env[@]}" "$app" 2>"$home/log" &
    pid=$!
    local socket="$home/run/io.tarnivox.Tarnivox/control.sock"
    until [ -S "$socket" ] && "${env[@]}" "$tvx" list >/dev/null 2>&1; do
      kill -0 "$pid" 2>/dev/null || { echo "Tarnivox ended early:" >&2; cat "$home/log" >&2; exit 1; }
      pause 0.002
    done
    ready=$(($(now_ms) - start))
    # No display has this name: the command fails, once the displays are loaded.
    "${env[@]}" "$tvx" brightness "no such display" 50 >/dev/null 2>&1 || true
    commands=$(($(now_ms) - start))
  else
    coproc BARE { exec "${env[@]}" "$bare"; }
    pid=$BARE_PID
    read -r _ <&"${BARE[0]}"
    ready=$(($(now_ms) - start))
    commands=$ready
  fi
  pause 3
  local rss
  rss=$(rss_kib "$pid")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$ready $rss $commands"
}

median() { sort -n -k"$2" "$1" | awk -v k="$2" '{v[NR]=$k} END {print v[int((NR+1)/2)]}'; }

summary() {  # name, file of "<ms> <KiB> <ms>" lines
  printf "%-10s ready: median %5d ms, slowest %5d ms   idle memory: median %7.1f MiB   commands: median %5d ms\n" \
    "$1" "$(median "$2" 1)" "$(sort -n -k1 "$2" | tail -n 1 | cut -d' ' -f1)" \
    "$(awk -v kib="$(median "$2" 2)" 'BEGIN { print kib / 1024 }')" "$(median "$2" 3)"
}

: >"$work/app" ; : >"$work/bare"
for ((i = 1; i <= runs; i++)); do
  measure bare "$i" >>"$work/bare"
  measure app "$i" >>"$work/app"
done
summary "Qt Widgets" "$work/bare"
summary "Tarnivox" "$work/app"
awk -v a="$(median "$work/app" 1)" -v b="$(median "$work/bare" 1)" \
    -v c="$(median "$work/app" 2)" -v d="$(median "$work/bare" 2)" \
    'BEGIN { printf "ratio     ready %.2f×, idle memory %.2f×\n", a / (b ? b : 1), c / (d ? d : 1) }'
