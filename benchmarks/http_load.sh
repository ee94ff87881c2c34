#!/usr/bin/env bash
# Load on the application's own local HTTP interface with a real client, beside nginx measured in
# the same run, the two alternating round by round.
#
#   benchmarks/http_load.sh <build folder> [rounds=5] [seconds=5] [connections="16 64"]
#
# Configures a release tree in <build folder> (outside the checkout; the checkout may be read-only)
# when it holds none, and builds Tarnivox there. Tarnivox runs headless (Qt's offscreen platform,
# the built-in simulated desk) in a fresh home folder, with the HTTP interface switched on at a
# free loopback port and a bearer token placed in its credential store. nginx, when installed, runs
# on another free port with a temporary configuration: one worker, a static file holding the body
# the application answered to GET /list, the connection closed after each response, as the
# interface does. Without nginx the application is measured alone, and the script says so.
# For each number of connections, each round runs wrk (-t2, "Connection: close") against both,
# in alternating order. Prints the medians of requests per second, p99 latency and CPU time per
# request (the server's own processes, from /proc), their ratios, and the load average before and
# after; checks that the interface still answers and holds no more descriptors than before.
# Needs wrk (Debian: apt-get install wrk nginx-light). Not part of the tests.
#
# BENCH_CPUS=<list> pins the servers (taskset -c); BUILD_JOBS=<n> (3) limits the build.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 <build folder> [rounds=5] [seconds=5] [connections=\"16 64\"]" >&2
  exit 2
fi
build=$(realpath -m "$1")
rounds=${2:-5}
seconds=${3:-5}
connection_counts=${4:-"16 64"}
root=$(cd "$(dirname "$0")/.." && pwd)
case "$build/" in "$root"/*)
  echo "the build folder must lie outside the checkout ($root)" >&2
  exit 2
  ;;
esac
export PATH="$PATH:/usr/sbin:/sbin"
command -v wrk >/dev/null 2>&1 || { echo "wrk is not installed (Debian: apt-get install wrk)" >&2; exit 2; }
have_nginx=0
command -v nginx >/dev/null 2>&1 && have_nginx=1

export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DTARNIVOX_FUZZERS=OFF -DTARNIVOX_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"${BUILD_JOBS:-3}" --target Tarnivox >/dev/null
app=$build/App/Tarnivox
pin=()
[ -n "${BENCH_CPUS:-}" ] && pin=(taskset -c "$BENCH_CPUS")

work=$(mktemp -d)
chmod 755 "$work" # nginx's worker may run as another user
app_pid=""
nginx_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
# Waits (up to 10 s) for a URL to answer, with curl's own retries: no loop of processes.
await_url() { curl -s -o /dev/null --retry 50 --retry-connrefused --retry-delay 0 --retry-max-time 10 "$@"; }

# The application in a home of its own, its HTTP interface on, with a token we know.
token=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')
port=$(free_port)
home=$work/home
config=$home/.config/io.tarnivox.Tarnivox
mkdir -p "$config/credentials" "$home/run"
chmod 700 "$config/credentials" "$home/run"
printf '{"httpInterfaceEnabled": true, "httpInterfacePort": %d}\n' "$port" >"$config/settings.json"
(umask 077 && printf '%s' "$token" >"$config/credentials/http-interface-token")
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
  "${pin[@]}" "$app" 2>"$work/app.log" &
app_pid=$!
auth=(-H "Authorization: Bearer $token")
await_url "${auth[@]}" "http://127.0.0.1:$port/list" || { echo "the interface did not answer:" >&2; cat "$work/app.log" >&2; exit 1; }
mkdir -p "$work/www"
curl -s -f -o "$work/www/list" "${auth[@]}" "http://127.0.0.1:$port/list"

if ((have_nginx)); then
  nginx_port=$(free_port)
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
  "${pin[@]}" nginx -p "$work" -c "$work/nginx.conf" &
  nginx_pid=$!
  await_url "http://127.0.0.1:$nginx_port/list"
  if ! curl -s -f "http://127.0.0.1:$nginx_port/list" | cmp -s - "$work/www/list"; then
    echo "nginx does not answer the body the interface answered: $(cat "$work/www/list")" >&2
    exit 1
  fi
  nginx_pids="$nginx_pid $(pgrep -P "$nginx_pid" | tr '\n' ' ')"
else
  echo "nginx is not installed: the application is measured alone (Debian: apt-get install nginx-light)."
fi

fds_before=$(ls "/proc/$app_pid/fd" | wc -l)
ticks_per_second=$(getconf CLK_TCK)
# CPU time (user and system, in clock ticks) used so far by the given processes.
cpu_ticks() { for pid in "$@"; do awk '{print $14 + $15}' "/proc/$pid/stat"; done | awk '{s += $1} END {print s}'; }

# One wrk run: results file, connections, "pids", then wrk's own arguments. Appends
# "<requests/s> <p99 ms> <CPU µs per request> <errors>" to the results file.
run() {
  local out=$1 connections=$2 pids=$3 before after text
  shift 3
  before=$(cpu_ticks $pids)
  text=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency -H "Connection: close" "$@")
  after=$(cpu_ticks $pids)
  echo "$text" >>"$work/wrk.log"
  echo "$text" | awk -v t="$((after - before))" -v hz="$ticks_per_second" '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /Requests\/sec/ { rps = $2 }
    $1 == "99%" { p99 = ms($2) }
    /requests in/ { n = $1 }
    /Non-2xx|Socket errors/ { errors++ }
    END { printf "%s %.3f %.1f %d\n", rps, p99, t / hz * 1e6 / (n ? n : 1), errors }' >>"$out"
}

median() { sort -g -k"$2" "$1" | awk -v k="$2" '{v[NR] = $k} END {print v[int((NR + 1) / 2)]}'; }
errors() { awk '{s += $4} END {print s + 0}' "$1"; }

printf '%d rounds of %d s per server and number of connections, alternating; medians.\n' "$rounds" "$seconds"
printf '%-12s %-10s %12s %10s %14s %8s  %s\n' "connections" "server" "requests/s" "p99 ms" "CPU µs/req" "errors" "load average"
for connections in $connection_counts; do
  : >"$work/ours-$connections"
  : >"$work/nginx-$connections"
  before=$(load)
  for ((round = 1; round <= rounds; round++)); do
    ours() { run "$work/ours-$connections" "$connections" "$app_pid" "${auth[@]}" "http://127.0.0.1:$port/list"; }
    theirs() { ((have_nginx)) && run "$work/nginx-$connections" "$connections" "$nginx_pids" "http://127.0.0.1:$nginx_port/list"; }
    if ((round % 2)); then ours; theirs || true; else theirs || true; ours; fi
  done
  after=$(load)
  o="$work/ours-$connections" n="$work/nginx-$connections"
  printf '%-12s %-10s %12s %10s %14s %8s  %s → %s\n' "$connections" "tarnivox" "$(median "$o" 1)" "$(median "$o" 2)" \
    "$(median "$o" 3)" "$(errors "$o")" "$before" "$after"
  if ((have_nginx)); then
    printf '%-12s %-10s %12s %10s %14s %8s\n' "$connections" "nginx" "$(median "$n" 1)" "$(median "$n" 2)" \
      "$(median "$n" 3)" "$(errors "$n")"
    awk -v c="$connections" -v orps="$(median "$o" 1)" -v nrps="$(median "$n" 1)" -v ocpu="$(median "$o" 3)" \
      -v ncpu="$(median "$n" 3)" 'BEGIN { printf "%-12s ratio to nginx: requests/s %.2f, CPU per request %.2f (nginx / ours)\n",
        c, orps / nrps, ncpu / ocpu }'
  fi
done

status=$(curl -s -o /dev/null -w '%{http_code}' -m 5 "${auth[@]}" "http://127.0.0.1:$port/list")
fds_after=$(ls "/proc/$app_pid/fd" | wc -l)
echo "after the load: HTTP $status; descriptors $fds_before before, $fds_after after"
