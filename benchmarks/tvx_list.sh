#!/usr/bin/env bash
# The round trip of `tvx list` against the command-line channel, beside a minimal C client that
# makes the same exchange over the same socket, measured in one hyperfine run.
#
#   benchmarks/tvx_list.sh [runs=2000]
#
# Builds tvx, the channel host (benchmarks/hosts/CommandLineHost.cpp: the command-line model and
# the real control socket, answering "list" with one display) and the C client
# (benchmarks/hosts/ListClient.c) in a release tree (build/bench), checks that both clients print
# the same listing, then times both and prints the ratio of tvx's mean to the C client's. Needs
# hyperfine (scripts/setup.sh installs it). Not part of the tests.
set -euo pipefail

runs=${1:-2000}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
command -v hyperfine >/dev/null || scripts/setup.sh

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNIVOX_FUZZERS=OFF >/dev/null
cmake --build build/bench -j4 --target tvx bench_CommandLineHost bench_ListClient >/dev/null
tvx=build/bench/CLI/tvx
client=build/bench/benchmarks/bench_ListClient

work=$(mktemp -d /tmp/tvx-bench.XXXXXX)
host_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export XDG_DATA_HOME=$work XDG_RUNTIME_DIR=$work
QT_QPA_PLATFORM=offscreen build/bench/benchmarks/bench_CommandLineHost 2>"$work/host.log" &
host_pid=$!
for _ in $(seq 100); do [ -S "$work/io.tarnivox.Tarnivox/control.sock" ] && break; sleep 0.05; done

ours=$("$tvx" list)
theirs=$("$client")
if [ "$ours" != "$theirs" ]; then
  echo "the clients disagree: tvx printed '$ours', the C client '$theirs'" >&2
  exit 1
fi
echo "both print: $ours"
echo "tvx loads: $(ldd "$tvx" | awk '{print $1}' | tr '\n' ' ')"

hyperfine -N --warmup 100 --runs "$runs" --export-json "$work/times.json" \
  -n "tvx list" "$tvx list" -n "C client" "$client"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours, theirs = results["tvx list"], results["C client"]
print(f"tvx list: mean {ours['mean'] * 1e3:.3f} ms, median {ours['median'] * 1e3:.3f} ms")
print(f"C client: mean {theirs['mean'] * 1e3:.3f} ms, median {theirs['median'] * 1e3:.3f} ms")
print(f"ratio (mean): {ours['mean'] / theirs['mean']:.2f}, ratio (median): {ours['median'] / theirs['median']:.2f}")
PY
