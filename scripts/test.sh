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
  # never run here: the GCC check below compiles them.
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DTARNIVOX_SANITIZE=ON -DTARNIVOX_UNITY=ON \
    -DTARNIVOX_BENCHMARKS=OFF
  cmake --build build/asan
}
stage sanitizer-build sanitizer_build

# The tree must also compile cleanly with GCC, Debian's default compiler: the libraries, the
# executables, the tests and the benchmarks, every warning an error. The sources of each folder
# of the libraries compile as one translation unit (TARNIVOX_UNITY), each test source on the
# tests' precompiled headers, and only as far as GCC's warnings go (-fsyntax-only: templates are
# still instantiated, no code is generated): this checks warnings and compilation, not
# behaviour, so it builds every object file and links nothing.
gcc_check() {
  cmake -S . -B build/gcc-check -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE= \
    -DTARNIVOX_SYNTAX_ONLY=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTARNIVOX_UNITY=ON \
    -DTARNIVOX_TESTS=ON -DTARNIVOX_BENCHMARKS=ON -DTARNIVOX_FUZZERS=OFF
  local objects
  mapfile -t objects < <(ninja -C build/gcc-check -t targets all | sed -n 's/\.o: .*/.o/p')
  ninja -C build/gcc-check "${objects[@]}"
}
stage gcc-check gcc_check

export QT_QPA_PLATFORM=offscreen
# Many tests spend their time waiting on sockets and child processes: run two per core.
stage tests ctest --test-dir build/asan --output-on-failure -j "$(( $(nproc) * 2 ))"
