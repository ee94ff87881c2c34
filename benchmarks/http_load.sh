#!/usr/bin/env bash
# Load on the local HTTP interface with a real client, beside nginx measured in the same run.
#
#   benchmarks/http_load.sh [seconds=10] [connections="16 64"]
#
# Installs wrk and nginx (Debian packages) when missing, builds the interface host in a release
# tree (build/bench), then, for each number of connections, runs wrk against GET /list with the
# bearer token and against an nginx of its own, one after the other. The nginx runs on a free
# loopback port with a temporary configuration: one worker, a static file with the same body as
# the interface's listing, the connection closed after each response, as the interface does.
# Prints requests per second, p99 latency and CPU time per request of each, their ratios, and
# checks that the interface still answers and holds no more descriptors than before. Not part of
# the tests.
#
# TARNIVOX_HTTP_HOST=<path> measures another build of the host (for a before/after comparison)
# instead of building one.
set -euo pipefail

seconds=${1:-10}
connection_counts=${2:-"16 64"}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export PATH="$PATH:/usr/sbin:/sbin"

missing=()
command -v wrk >/dev/null 2>&1 || missing+=(wrk)
command -v nginx >/dev/null 2>&1 || missing+=(nginx-light)
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

host=${TARNIVOX_HTTP_HOST:-}
if [ -z "$host" ]; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNIVOX_FUZZERS=OFF >/dev/null
  cmake --build build/bench -j3 --target bench_HTTPInterfaceHost >/dev/null
  host=build/bench/benchmarks/bench_HTTPInterfaceHost
fi

work=$(mktemp -d)
chmod 755 "$work"  # nginx's worker may run as another user
host_pid=""
nginx_pid=""
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }

token=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')
port=$(free_port)
QT_QPA_PLATFORM=offscreen "$host" "$port" "$token" 2>"$work/host.log" &
host_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done

nginx_port=$(free_port)
mkdir -p "$work/www"
printf 'Main: 1920×1080, 60 Hz\n' >"$work/www/list"
chmod -R a+rX "$work/www"
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_timeout 0;
  client_body_temp_path $work; proxy_temp_path $work; fastcgi_temp_path $work; uwsgi_temp_path $work; scgi_temp_path $work;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    default_type text/plain;
  }
}
CONF
nginx -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/list" && break; sleep 0.1; done

# Both answer the same body with 200 before anything is measured.
ours_body=$(curl -s -f -H "Authorization: Bearer $token" "http://127.0.0.1:$port/list")
nginx_body=$(curl -s -f "http://127.0.0.1:$nginx_port/list")
if [ "$ours_body" != "$nginx_body" ]; then
  echo "the servers disagree: the interface answered '$ours_body', nginx '$nginx_body'" >&2
  exit 1
fi

fds_before=$(ls "/proc/$host_pid/fd" | wc -l)

# CPU time (user and system, in clock ticks) used so far by the given processes.
cpu_ticks() { for pid in "$@"; do awk '{print $14 + $15}' "/proc/$pid/stat"; done | awk '{s += $1} END {print s}'; }
ticks_per_second=$(getconf CLK_TCK)

run() {  # connections, "pids", url, extra header → "<requests/s> <p99> <CPU µs per request> <errors>"
  local connections=$1 pids=$2 out
  shift 2
  local before after
  before=$(cpu_ticks $pids)
  out=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency -H "Connection: close" "$@")
  after=$(cpu_ticks $pids)
  echo "$out" >>"$work/wrk.log"
  local rps p99 requests cpu errors
  rps=$(echo "$out" | awk '/Requests\/sec/ {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
  requests=$(echo "$out" | awk '/requests in/ {print $1}')
  cpu=$(awk -v t="$((after - before))" -v hz="$ticks_per_second" -v n="$requests" 'BEGIN {printf "%.1f", t / hz * 1e6 / n}')
  errors=$(echo "$out" | awk '/Non-2xx|Socket errors/ {print}' | tr '\n' ' ')
  echo "$rps $p99 $cpu ${errors:-no errors}"
}

# Requests per second and latency follow the share of the machine each server gets; the CPU
# time per request (the server's own processes, from /proc) is what it costs, and the better
# yardstick on a loaded machine.
nginx_pids="$nginx_pid $(pgrep -P "$nginx_pid" | tr '\n' ' ')"
printf '%-12s %-10s %12s %10s %14s  %s\n' "connections" "server" "requests/s" "p99" "CPU µs/req" "errors"
for connections in $connection_counts; do
  read -r ours_rps ours_p99 ours_cpu ours_errors \
    <<<"$(run "$connections" "$host_pid" -H "Authorization: Bearer $token" "http://127.0.0.1:$port/list")"
  read -r nginx_rps nginx_p99 nginx_cpu nginx_errors <<<"$(run "$connections" "$nginx_pids" "http://127.0.0.1:$nginx_port/list")"
  printf '%-12s %-10s %12s %10s %14s  %s\n' "$connections" "tarnivox" "$ours_rps" "$ours_p99" "$ours_cpu" "$ours_errors"
  printf '%-12s %-10s %12s %10s %14s  %s\n' "$connections" "nginx" "$nginx_rps" "$nginx_p99" "$nginx_cpu" "$nginx_errors"
  python3 -c 'import sys; print(f"{sys.argv[1]:<12} ratio to nginx: requests/s {float(sys.argv[2]) / float(sys.argv[3]):.2f}, "
                                f"CPU per request {float(sys.argv[5]) / float(sys.argv[4]):.2f} (nginx / ours)")' \
    "$connections" "$ours_rps" "$nginx_rps" "$ours_cpu" "$nginx_cpu"
done

sleep 1
status=$(curl -s -o /dev/null -w '%{http_code}' -m 5 -H "Authorization: Bearer $token" "http://127.0.0.1:$port/list")
fds_after=$(ls "/proc/$host_pid/fd" | wc -l)
echo "after the load: HTTP $status; descriptors $fds_before before, $fds_after after"
