#!/usr/bin/env bash
# What a cold run of the test command costs: runs scripts/test.sh (the README's command, which
# .ci/run calls) in a clone that has never been built, with an empty ccache of its own, and reports
# the CPU time (user + system) of each stage (set-up, sanitizer build, GCC check, tests), then
# where each build's time goes by its .ninja_log: compiling, linking and the rest, by kind of
# target, and the heaviest steps.
#
#   benchmarks/ci-cost.sh [--keep] [-j <jobs>] [<clone>]
#
# Without <clone> it clones this repository's HEAD (committed work only) into a new temporary
# folder; a given <clone> must have no build/ folder yet. -j sets the build's parallelism (CPU time
# is what this measures; the default is the build's own, cores + 2). The test log (test.log), the
# stage times (stage-times) and the step lists are kept; the script prints where. A cold run leaves
# some 12 GB of builds and ccache behind, so they are removed at the end (the builds only in a
# clone this script made) unless --keep is given.
# Steps' shares of a stage come from their wall times in .ninja_log, so on a busy machine they
# are estimates; the stage totals are measured.
set -euo pipefail

jobs=""
keep=0
made_clone=0
if [[ ${1:-} == --keep ]]; then
  keep=1
  shift
fi
if [[ ${1:-} == -j ]]; then
  jobs=$2
  shift 2
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnivox-ci-cost.XXXXXX")
if [[ $# -ge 1 ]]; then
  clone=$(cd "$1" && pwd)
else
  clone="$work/clone"
  made_clone=1
  git clone --quiet --no-checkout "$repo" "$clone"
  git -C "$clone" checkout --quiet --detach "$(git -C "$repo" rev-parse HEAD)"
fi
if [[ -e $clone/build ]]; then
  echo "ci-cost: $clone/build exists; a cold run needs a clone that was never built" >&2
  exit 2
fi

export CCACHE_DIR="$work/ccache" TARNIVOX_STAGE_TIMES="$work/stage-times"
mkdir -p "$CCACHE_DIR"
[[ -n $jobs ]] && export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
echo "ci-cost: running scripts/test.sh in $clone (log: $work/test.log)"
status=0
(cd "$clone" && scripts/test.sh) > "$work/test.log" 2>&1 || status=$?

# Seconds of a `times` field such as 12m3.456s.
awk_seconds='function secs(t,  m) { m = index(t, "m"); return substr(t, 1, m - 1) * 60 + substr(t, m + 1, length(t) - m - 1) }'

echo
echo "CPU time by stage (minutes; user + system of every process the stage ran):"
awk "$awk_seconds"'
  { user = secs($4) - secs($2); sys = secs($5) - secs($3); cpu[$1] = (user + sys) / 60
    printf "  %-16s %7.1f  (user %.1f, system %.1f, wall %.1f)\n", $1, cpu[$1], user / 60, sys / 60, $6 / 60
    total += cpu[$1] }
  END { printf "  %-16s %7.1f\n", "total", total }' "$TARNIVOX_STAGE_TIMES"

# Breaks one build down by its .ninja_log: each step's wall time, its kind and its target group,
# and its estimated CPU time (the stage's CPU time shared out by wall time).
breakdown() {
  local build=$1 stage=$2 log="$clone/$1/.ninja_log"
  [[ -f $log ]] || return 0
  local cpu
  cpu=$(awk "$awk_seconds"' $1 == s { print secs($4) - secs($2) + secs($5) - secs($3) }' s="$stage" "$TARNIVOX_STAGE_TIMES")
  echo
  echo "$build (stage $stage), by .ninja_log; estimated CPU minutes:"
  # One line per build step (a step with several outputs is logged once per output).
  awk -F '\t' '!/^#/ && !seen[$1 FS $2 FS $5]++ {
      out = $4; kind = "other"
      if (out ~ /\.pch$/) kind = "precompiled header"
      else if (out ~ /\.o$/) kind = "compile"
      else if (out ~ /\.a$/) kind = "archive"
      else if (out ~ /_autogen\// || out ~ /autogen/) kind = "moc"
      else if (out !~ /\./ && out !~ /\/timestamp$/ && out !~ /CMakeFiles/) kind = "link"
      group = "libraries"
      if (out ~ /^tests\/fuzz\//) group = "fuzz targets"
      else if (out ~ /^tests\//) group = "tests"
      else if (out ~ /^benchmarks\//) group = "benchmarks"
      else if (out ~ /^(App\/Tarnivox|CLI\/tvx)$/ || out ~ /CMakeFiles\/(Tarnivox|tvx)\.dir\//) group = "executables"
      printf "%.3f\t%s\t%s\t%s\n", ($2 - $1) / 1000, kind, group, out
    }' "$log" > "$work/$stage.steps"
  awk -F '\t' -v cpu="$cpu" '
    { wall += $1; byKind[$2] += $1; byGroup[$3] += $1; byBoth[$3 " / " $2] += $1; n[$3 " / " $2]++ }
    END {
      if (wall == 0) exit
      f = cpu / wall / 60
      printf "  %-36s %7.1f\n", "total (measured)", cpu / 60
      for (k in byKind) printf "  %-36s %7.1f\n", "  " k, byKind[k] * f
      for (k in byBoth) printf "  %-36s %7.1f  (%d steps)\n", "  " k, byBoth[k] * f, n[k]
    }' "$work/$stage.steps"
  echo "  heaviest steps (estimated CPU seconds):"
  awk -F '\t' -v cpu="$cpu" '{ wall += $1; line[NR] = $0 } END {
      for (i = 1; i <= NR; i++) { split(line[i], a, "\t"); printf "%.1f\t%s\n", a[1] * cpu / wall, a[4] } }' \
    "$work/$stage.steps" | sort -rn | head -15 | awk -F '\t' '{ printf "  %9.1f  %s\n", $1, $2 }'
}
breakdown build/asan sanitizer-build
breakdown build/gcc-check gcc-check

echo
if [[ $keep -eq 1 ]]; then
  echo "clone: $clone   ccache: $CCACHE_DIR   stage times: $TARNIVOX_STAGE_TIMES"
else
  rm -rf "$CCACHE_DIR"
  if [[ $made_clone -eq 1 ]]; then rm -rf "$clone"; fi
  echo "log: $work/test.log   stage times: $TARNIVOX_STAGE_TIMES   (builds removed; --keep keeps them)"
fi
if [[ $status -ne 0 ]]; then
  echo "ci-cost: scripts/test.sh failed ($status); see $work/test.log" >&2
fi
exit "$status"
