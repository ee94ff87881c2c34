#!/usr/bin/env bash
# The round trip of `tvx list` against the command-line channel, beside a minimal C client that
# makes the same exchange over the same socket (benchmarks/hosts/ListClient.c).
#
#   benchmarks/tvx_list.sh [--runs N] [--cpu C] [--host-cpu H] <build folder>
#
# The build folder is a release tree configured from this checkout, anywhere outside it, e.g.
#   cmake -S . -B /tmp/tarnivox-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNIVOX_TESTS=OFF
# The script builds there what it needs (tvx, bench_CommandLineHost: the command-line model with
# the real control socket answering "list" with one display, bench_ListClient, bench_AlternateRuns)
# and writes nothing into the checkout, so it runs from a read-only one.
#
# Like with like: both clients must be statically linked (tvx is, outside sanitizer builds, and
# bench_ListClient is linked the same way); the script refuses otherwise. Both must print the same
# listing. The host is started once and is ready when it says so on a pipe (a blocking read, no
# polling); then bench_AlternateRuns times the two clients in turn, run by run (each time from
# the spawn to the exit of one process), and prints each side's median, 10th and 90th percentile
# and the ratio of the medians, with the load average before and after beside them.
# --cpu pins the clients (default: not pinned), --host-cpu the host (default: not pinned);
# --runs sets the runs of each side (default 2000). Not part of the tests; asserts nothing.
set -euo pipefail

runs=2000
cpu=""
host_cpu=""
while [ $# -gt 1 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --host-cpu) host_cpu=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  sed -n '4,5p' "$0" | sed 's/^# *//' >&2
  echo "the build folder must be a configured build tree" >&2
  exit 2
fi
build=$(cd "$1" && pwd)

cmake --build "$build" --target tvx bench_CommandLineHost bench_ListClient bench_AlternateRuns >/dev/null
tvx=$build/CLI/tvx
client=$build/benchmarks/bench_ListClient
host=$build/benchmarks/bench_CommandLineHost
runner=$build/benchmarks/bench_AlternateRuns

for program in "$tvx" "$client"; do
  if readelf -l "$program" | grep -q 'Requesting program interpreter'; then
    echo "$program is linked dynamically (a sanitizer build?): the comparison needs both static" >&2
    exit 1
  fi
done

pin() { if [ -n "$1" ]; then echo taskset -c "$1"; fi; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tvx-bench.XXXXXX")
host_pid=""
cleanup() {
  if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_DATA_HOME=$work XDG_RUNTIME_DIR=$work
mkfifo "$work/host.out"
QT_QPA_PLATFORM=offscreen $(pin "$host_cpu") "$host" 2>"$work/host.out" &
host_pid=$!
# The host writes "listening at <socket>" once its socket accepts; reading the pipe waits for it.
exec {from_host}<"$work/host.out"
if ! read -r -u "$from_host" line || [[ $line != "listening at "* ]]; then
  echo "the host did not start: ${line:-no word}" >&2
  exit 1
fi
cat <&"$from_host" >/dev/null &  # whatever else it says must not fill the pipe and stop it

ours=$("$tvx" list)
theirs=$("$client")
if [ "$ours" != "$theirs" ]; then
  echo "the clients disagree: tvx printed '$ours', the C client '$theirs'" >&2
  exit 1
fi
echo "both print: $ours"
echo "tvx: $(stat -c %s "$tvx") bytes; C client: $(stat -c %s "$client") bytes; both statically linked"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
$(pin "$cpu") "$runner" "$runs" "tvx list" "$tvx" list -- "C client" "$client"
echo "load average: $load_before before, $(cut -d' ' -f1-3 /proc/loadavg) after ($(nproc) cores)"
