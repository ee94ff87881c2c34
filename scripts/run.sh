#!/usr/bin/env bash
# Sets up, builds a release (the application, `tvx` and the widgets program TarnivoxWidgets) and
# starts Tarnivox: on the real displays where it finds them, else on its built-in simulated desk.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Let ccache share results between clones and worktrees in other folders.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=clang++ -DTARNIVOX_TESTS=OFF -DTARNIVOX_BENCHMARKS=OFF
cmake --build build/release --target Tarnivox tvx TarnivoxWidgets
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
exec build/release/App/Tarnivox "$@"
