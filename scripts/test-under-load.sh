#!/usr/bin/env bash
# Runs the README's test command three times in a row while stress-ng keeps every core busy with
# four workers each (a load of four times the cores), the way a developer's machine may be when CI
# runs on it. Stops at the first failing round. Usage: scripts/test-under-load.sh [rounds
# [workers per core]].
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-3}"
per_core="${2:-4}"
if ! command -v stress-ng >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends stress-ng
fi
workers=$(( $(nproc) * per_core ))
stress-ng --cpu "$workers" --timeout 0 --quiet &
stress=$!
trap 'kill "$stress" 2>/dev/null; wait "$stress" 2>/dev/null || true' EXIT
for round in $(seq 1 "$rounds"); do
  echo "== Round $round of $rounds, beside stress-ng --cpu $workers"
  scripts/test.sh
done
echo "== All $rounds rounds passed under load"
