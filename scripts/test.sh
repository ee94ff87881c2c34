#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, checks that the tree also
# builds with GCC, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs one stage. With TARNIVOX_STAGE_TIMES set (benchmarks/ci-cost.sh), appends to that file the
# stage's name, the CPU time of this script's finished child processes before and after it (user,
# system) and its wall seconds.
stage() {
  local name=$1 start=$SECONDS before after
  shift
  if [[ -z ${TARNIVOX_STAGE_TIMES:-} ]]; then
    "$@"
    return
  fi
  # `times` reports this shell's children on its second line; it must run in this shell.
  times > "$TARNIVOX_STAGE_TIMES.now"
  { read -r _; read -r before; } < "$TARNIVOX_STAGE_TIMES.now"
  "$@"
  times > "$TARNIVOX_STAGE_TIMES.now"
  { read -r _; read -r after; } < "$TARNIVOX_STAGE_TIMES.now"
  echo "$name $before $after $((SECONDS - start))" >> "$TARNIVOX_STAGE_TIMES"
}

stage setup scripts/setup.sh
# Let ccache share results between clones and worktrees in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

sanitizer_build() {
  # Line tables are all a sanitizer report needs, and they build far faster than full debug
  # information on a small machine. The sources of each folder of the libraries compile as one
  # translation unit (TARNIVOX_UNITY), which saves a fifth of their build. The benchmarks are
  # never run here: the GCC check below compiles them. Every warning is an error: this build is
  # where the tests and the fuzz targets are held to the warnings.
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DTARNIVOX_SANITIZE=ON -DTARNIVOX_UNITY=ON \
    -DTARNIVOX_BENCHMARKS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build build/asan
}
stage sanitizer-build sanitizer_build

# What Tarnivox ships must also compile cleanly with GCC, Debian's default compiler: the
# libraries, the executables and the benchmarks, every warning an error (scripts/gcc-check.sh).
# The tests and fuzz targets are held to clang's warnings in the build above; compiling them a
# second time with GCC would cost a cold run on a two-core machine a quarter of an hour, so
# `scripts/gcc-check.sh --all` checks them too, by hand.
gcc_check() {
  scripts/gcc-check.sh
}
stage gcc-check gcc_check

export QT_QPA_PLATFORM=offscreen
# Many tests spend their time waiting on sockets and child processes: run two per core.
stage tests ctest --test-dir build/asan --output-on-failure -j "$(( $(nproc) * 2 ))"
