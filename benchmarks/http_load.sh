#!/usr/bin/env bash
# Load on the application's own local HTTP interface with a real client, beside nginx measured in
# the same run serving the same body, the two alternating round by round.
#
#   benchmarks/http_load.sh <build folder> [rounds=5] [seconds=5] [connections="16 64"]
#
# Configures a release tree in <build folder> (outside the checkout) when it holds none, and builds
# Tarnivox there (BUILD_JOBS jobs at most, default nproc: benchmarks/lib.sh). Tarnivox runs
# headless (Qt's offscreen platform, the built-in simulated desk) in a fresh home folder, with the
# HTTP interface switched on at a free loopback port and a bearer token placed in its credential
# store. nginx runs with a temporary configuration, one worker, serving a static file holding the
# body the application answered to GET /list, on two free ports: one closing the connection after
# each response, one keeping connections open (its defaults: 75 s, 1000 requests a connection).
# Both clients' cases are measured, each for every number of connections:
#   - close: wrk sends "Connection: close", so both servers answer one request a connection;
#   - keep-alive: wrk asks as HTTP/1.1 clients do, keeping its connections open; nginx keeps
#     them (its keep-alive port), the interface closes each after its answer, as it always does.
# Each round runs wrk (-t2) against both, in alternating order. Prints, per case, the medians of
# requests per second, p99 latency and CPU time per request (the server's own processes, from
# /proc), the real errors of all rounds (responses other than 2xx or 3xx, and wrk's socket
# errors: connect, read, write, time-outs, summed from its summary), the ratios to nginx, the load
# average before and after, and a verdict against the goal: at least nginx's requests per second
# in every case, without an error. Checks afterwards that the interface still answers and holds
# no more descriptors than before. Needs wrk and nginx (Debian: apt-get install wrk nginx-light);
# without nginx the application is measured alone, and the script says so. Not part of the tests.
#
# BENCH_CPUS=<list> pins the servers (taskset -c).
set -euo pipefail
# shellcheck source=benchmarks/lib.sh
source "$(dirname "$0")/lib.sh"

goal=1.0

if [ $# -lt 1 ]; then
  echo "usage: $0 <build folder> [rounds=5] [seconds=5] [connections=\"16 64\"]" >&2
  exit 2
fi
rounds=${2:-5}
seconds=${3:-5}
connection_counts=${4:-"16 64"}
export PATH="$PATH:/usr/sbin:/sbin"
command -v wrk >/dev/null 2>&1 || { echo "wrk is not installed (Debian: apt-get install wrk)" >&2; exit 2; }
have_nginx=0
command -v nginx >/dev/null 2>&1 && have_nginx=1

bench_build_tree "$1"
bench_make Tarnivox
app=${TARNIVOX_APP:-$build/App/Tarnivox}
pin=()
[ -n "${BENCH_CPUS:-}" ] && pin=(taskset -c "$BENCH_CPUS")

bench_workspace tarnivox-http
work=$bench_work
chmod 755 "$work" # nginx's worker may run as another user

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }
# Waits (up to 10 s) for a URL to answer, with curl's own retries: no loop of processes.
await_url() { curl -s -o /dev/null --retry 50 --retry-connrefused --retry-delay 0 --retry-max-time 10 "$@"; }

# The application in a home of its own, its HTTP interface on, with a token we know.
token=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')
port=$(free_port)
mapfile -t session < <(bench_home "$work/home" \
  "$(printf '{"httpInterfaceEnabled": true, "httpInterfacePort": %d}' "$port")")
credentials=$work/home/.config/io.tarnivox.Tarnivox/credentials
mkdir -m 700 "$credentials"
(umask 077 && printf '%s' "$token" >"$credentials/http-interface-token")
env "${session[@]}" QT_QPA_PLATFORM=offscreen "${pin[@]}" "$app" 2>"$work/app.log" &
app_pid=$!
bench_keep "$app_pid"
auth=(-H "Authorization: Bearer $token")
await_url "${auth[@]}" "http://127.0.0.1:$port/list" || { echo "the interface did not answer:" >&2; cat "$work/app.log" >&2; exit 1; }
mkdir -p "$work/www"
curl -s -f -o "$work/www/list" "${auth[@]}" "http://127.0.0.1:$port/list"

if ((have_nginx)); then
  close_port=$(free_port)
  keep_port=$(free_port)
  chmod -R a+rX "$work/www"
  cat >"$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work; proxy_temp_path $work; fastcgi_temp_path $work; uwsgi_temp_path $work; scgi_temp_path $work;
  server {
    listen 127.0.0.1:$close_port;
    keepalive_timeout 0;
    root $work/www;
    default_type text/plain;
  }
  server {
    listen 127.0.0.1:$keep_port;
    root $work/www;
    default_type text/plain;
  }
}
CONF
  "${pin[@]}" nginx -p "$work" -c "$work/nginx.conf" &
  bench_keep $!
  nginx_pid=$!
  for p in "$close_port" "$keep_port"; do
    await_url "http://127.0.0.1:$p/list"
    if ! curl -s -f "http://127.0.0.1:$p/list" | cmp -s - "$work/www/list"; then
      echo "nginx does not answer the body the interface answered: $(cat "$work/www/list")" >&2
      exit 1
    fi
  done
  nginx_pids="$nginx_pid $(pgrep -P "$nginx_pid" | tr '\n' ' ')"
else
  echo "nginx is not installed: the application is measured alone (Debian: apt-get install nginx-light)."
fi

fds_before=$(find "/proc/$app_pid/fd" -mindepth 1 | wc -l)
ticks_per_second=$(getconf CLK_TCK)
# CPU time (user and system, in clock ticks) used so far by the given processes.
cpu_ticks() { for pid in "$@"; do awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; done | awk '{s += $1} END {print s}'; }

# One wrk run: results file, connections, "pids", then wrk's own arguments. Appends
# "<requests/s> <p99 ms> <CPU µs per request> <errors> <requests>" to the results file; the errors
# are the responses other than 2xx or 3xx and the socket errors of wrk's summary.
run() {
  local out=$1 connections=$2 pids=$3 before after text
  shift 3
  # shellcheck disable=SC2086 # one word a process
  before=$(cpu_ticks $pids)
  text=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency "$@")
  # shellcheck disable=SC2086
  after=$(cpu_ticks $pids)
  echo "$text" >>"$work/wrk.log"
  echo "$text" | awk -v t="$((after - before))" -v hz="$ticks_per_second" '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /Requests\/sec/ { rps = $2 }
    $1 == "99%" { p99 = ms($2) }
    /requests in/ { n = $1 }
    /Non-2xx or 3xx responses:/ { errors += $NF }
    /Socket errors:/ { for (i = 3; i <= NF; i += 2) errors += $(i + 1) + 0 }
    END { printf "%s %.3f %.1f %d %d\n", rps, p99, t / hz * 1e6 / (n ? n : 1), errors, n }' >>"$out"
}

median() { awk -v k="$2" '{ print $k }' "$1" | bench_median; }
errors() { awk '{ s += $4 } END { print s + 0 }' "$1"; }
requests() { awk '{ s += $5 } END { print s + 0 }' "$1"; }

printf '%d rounds of %d s per server and case, alternating; medians; errors summed over the rounds.\n' "$rounds" "$seconds"
printf '%-11s %-6s %-9s %11s %9s %11s %7s %10s  %s\n' "client" "conns" "server" "requests/s" "p99 ms" "CPU µs/req" \
  "errors" "requests" "load average"
: >"$work/ratios"
total_errors=0
for mode in close keep-alive; do
  wrk_mode=()
  nginx_port=${keep_port:-}
  if [ "$mode" = close ]; then
    wrk_mode=(-H "Connection: close")
    nginx_port=${close_port:-}
  fi
  for connections in $connection_counts; do
    o="$work/ours-$mode-$connections" n="$work/nginx-$mode-$connections"
    : >"$o"
    : >"$n"
    before=$(bench_load)
    ours() { run "$o" "$connections" "$app_pid" "${wrk_mode[@]}" "${auth[@]}" "http://127.0.0.1:$port/list"; }
    theirs() { if ((have_nginx)); then run "$n" "$connections" "$nginx_pids" "${wrk_mode[@]}" "http://127.0.0.1:$nginx_port/list"; fi; }
    bench_alternate "$rounds" ours theirs
    printf '%-11s %-6s %-9s %11s %9s %11s %7s %10s  %s → %s\n' "$mode" "$connections" "tarnivox" "$(median "$o" 1)" \
      "$(median "$o" 2)" "$(median "$o" 3)" "$(errors "$o")" "$(requests "$o")" "$before" "$(bench_load)"
    total_errors=$((total_errors + $(errors "$o")))
    if ((have_nginx)); then
      printf '%-11s %-6s %-9s %11s %9s %11s %7s %10s\n' "$mode" "$connections" "nginx" "$(median "$n" 1)" \
        "$(median "$n" 2)" "$(median "$n" 3)" "$(errors "$n")" "$(requests "$n")"
      awk -v m="$mode" -v c="$connections" -v orps="$(median "$o" 1)" -v nrps="$(median "$n" 1)" \
        -v ocpu="$(median "$o" 3)" -v ncpu="$(median "$n" 3)" -v ratios="$work/ratios" 'BEGIN {
          printf "%-11s %-6s ratio to nginx: requests/s %.2f, CPU per request %.2f (nginx / ours)\n", m, c, orps / nrps, ncpu / ocpu
          printf "%s/%s %.2f\n", m, c, orps / nrps >>ratios }'
    fi
  done
done

status=$(curl -s -o /dev/null -w '%{http_code}' -m 5 "${auth[@]}" "http://127.0.0.1:$port/list")
fds_after=$(find "/proc/$app_pid/fd" -mindepth 1 | wc -l)
echo "after the load: HTTP $status; descriptors $fds_before before, $fds_after after; $(nproc) cores"
if ((have_nginx)); then
  read -r worst worst_ratio < <(sort -g -k2 "$work/ratios" | head -n 1)
  met=1
  bench_within "$worst_ratio" '>=' "$goal" && [ "$total_errors" = 0 ] && [ "$status" = 200 ] && met=0
  bench_verdict "$met" "requests/s at worst ${worst_ratio}× nginx's ($worst connections), $total_errors errors, HTTP $status after (goal ≥ ${goal}× in every case, no error)"
else
  bench_verdict 1 "no anchor: nginx is not installed; $total_errors errors, HTTP $status after"
fi
