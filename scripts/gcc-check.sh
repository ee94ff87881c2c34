#!/usr/bin/env bash
# Checks that the tree compiles cleanly with GCC, Debian's default compiler, every warning an
# error: the libraries, the executables and the benchmarks, and with --all the tests and the fuzz
# targets too. Diagnostics only (TARNIVOX_SYNTAX_ONLY: every object file with -fsyntax-only,
# templates still instantiated, no code generated, nothing linked), in build/gcc-check (or
# build/gcc-check-all). The sources of each folder of the libraries compile as one translation
# unit (TARNIVOX_UNITY), each test source on the tests' precompiled headers.
#
#   scripts/gcc-check.sh [--all]
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

build=build/gcc-check tests=OFF
if [[ ${1:-} == --all ]]; then
  build=build/gcc-check-all tests=ON
fi
# GCC's garbage collector runs less often with a larger heap before its first collection and a
# larger growth between them: a seventh of a test source's compile time goes to it otherwise.
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_FLAGS="--param=ggc-min-expand=100 --param=ggc-min-heapsize=131072" \
  -DTARNIVOX_SYNTAX_ONLY=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DTARNIVOX_UNITY=ON \
  -DTARNIVOX_TESTS="$tests" -DTARNIVOX_BENCHMARKS=ON -DTARNIVOX_FUZZERS=OFF
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/\.o: .*/.o/p')
ninja -C "$build" "${objects[@]}"
