# shellcheck shell=bash
# shellcheck disable=SC2034 # the variables it sets are for the scripts that source it
# What the measuring scripts of this folder share; sourced by them, never run on its own.
#
# Every script measures the real application beside an anchor doing the same work, the two taking
# turns run by run (or round by round), and prints medians with the machine's load average before
# and after beside them and a one-line verdict against the script's goal.
#
# Builds: a script takes a build folder outside the checkout (the checkout may be read-only),
# configures a release tree there when it holds none and builds only the targets it needs, with at
# most BUILD_JOBS parallel jobs (default: the number of cores, nproc). On a machine shared with
# others, give fewer: BUILD_JOBS=3 benchmarks/startup.sh /tmp/tarnivox-release
#
# Processes: everything a script starts in the background is registered with bench_keep and ended
# by its id when the script exits, the last started first; the temporary folder goes with them.

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench_jobs=${BUILD_JOBS:-$(nproc)}
bench_pids=()
bench_work=""
bench_idle=""
# Set by bench_xvfb and bench_x_outputs: the X server's display (":N") and what it is.
bench_display=""
bench_x_server=""

# The load average of the machine (1, 5 and 15 minutes).
bench_load() { cut -d' ' -f1-3 /proc/loadavg; }

# Takes a build folder: refuses one inside the checkout, configures a release tree there (with the
# given extra CMake options) when it holds none. Sets `build` to its absolute path.
bench_build_tree() {
  build=$(realpath -m "$1")
  shift
  case "$build/" in "$bench_root"/*)
    echo "the build folder must lie outside the checkout ($bench_root)" >&2
    exit 2
    ;;
  esac
  export CCACHE_BASEDIR=$bench_root CCACHE_NOHASHDIR=1
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$bench_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
      -DTARNIVOX_FUZZERS=OFF -DTARNIVOX_TESTS=OFF "$@" >/dev/null
  fi
}

# Builds these targets in the build tree, BUILD_JOBS jobs at most; its output only when it fails.
bench_make() {
  local log
  log=$(mktemp)
  if ! cmake --build "$build" -j"$bench_jobs" --target "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

# A temporary folder for the run (in `bench_work`), removed at exit with every registered process
# ended; takes the prefix of its name.
bench_workspace() {
  bench_work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap bench_finish EXIT
  # A pipe nobody writes to: a timed read on it waits without starting a process.
  mkfifo "$bench_work/idle"
  exec {bench_idle}<>"$bench_work/idle"
}
bench_pause() { read -r -t "$1" -u "$bench_idle" _ || true; }

# Polls (every 50 ms, for 60 s at most) until the command succeeds: what is awaited, the process
# that must not end meanwhile and its log (shown when it gives up), then the command.
bench_await() {
  local what=$1 pid=$2 log=$3 tries=1200
  shift 3
  until "$@" >/dev/null 2>&1; do
    if ((--tries <= 0)) || ! kill -0 "$pid" 2>/dev/null; then
      echo "gave up waiting for $what:" >&2
      tail -n 20 "$log" >&2 || true
      exit 1
    fi
    bench_pause 0.05
  done
}
bench_keep() { bench_pids+=("$@"); }
bench_finish() {
  local i pid
  for ((i = ${#bench_pids[@]} - 1; i >= 0; i--)); do
    pid=${bench_pids[i]}
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -z "$bench_work" ] || rm -rf "$bench_work"
}

# A session bus of the run's own, as a desktop session has one (without one, D-Bus clients would
# try to launch their own).
bench_session_bus() {
  dbus-daemon --session --fork --print-address=1 --print-pid=3 >"$bench_work/bus" 3>"$bench_work/bus.pid"
  bench_keep "$(cat "$bench_work/bus.pid")"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$bench_work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# An Xvfb server of the run's own with one screen of the given size (default 1920x1080); sets
# `bench_display` (":N") and `bench_x_server`.
bench_xvfb() {
  local fifo=$bench_work/xvfb.display number
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1920x1080}x24" -nolisten tcp 3>"$fifo" 2>"$bench_work/Xvfb.log" &
  bench_keep $!
  read -r -t 60 number <"$fifo" || { echo "Xvfb did not start:" >&2; cat "$bench_work/Xvfb.log" >&2; exit 1; }
  bench_display=:$number
  bench_x_server="Xvfb, one ${1:-1920x1080} screen"
}

# Makes a 60 Hz mode named "<width>x<height>" (reduced blanking) known to the X server and gives
# it to the output, at the position given.
bench_xrandr_output() {
  local output=$1 width=$2 height=$3 x=$4
  local name="${width}x${height}" htotal=$((width + 160)) vtotal=$((height + 30))
  local clock
  clock=$(awk -v h="$htotal" -v v="$vtotal" 'BEGIN { printf "%.3f", h * v * 60 / 1e6 }')
  DISPLAY=$bench_display xrandr --newmode "$name" "$clock" "$width" $((width + 48)) $((width + 80)) "$htotal" \
    "$height" $((height + 3)) $((height + 8)) "$vtotal" +hsync -vsync 2>/dev/null || true
  DISPLAY=$bench_display xrandr --addmode "$output" "$name"
  DISPLAY=$bench_display xrandr --output "$output" --mode "$name" --pos "${x}x0"
}

# An X server of the run's own with real RandR outputs: Xorg with the dummy video driver and the
# given number of 1920x1080 outputs side by side (DUMMY0, DUMMY1, …), as a desk of monitors
# shows them; without Xorg or its dummy driver, an Xvfb (one screen) and a note saying so. Sets
# `bench_display` and `bench_x_server`.
bench_x_outputs() {
  local outputs=$1 i
  if ! command -v Xorg >/dev/null 2>&1 || [ ! -f /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
    echo "Xorg with the dummy video driver is not installed (scripts/setup.sh installs it): Xvfb instead"
    bench_xvfb 1920x1080
    return
  fi
  local folder=$bench_work/xorg fifo=$bench_work/xorg.display number
  mkdir -p "$folder/conf.d"
  cat >"$folder/dummy.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 8192 4096
  EndSubSection
EndSection
CONF
  mkfifo "$fifo"
  Xorg -displayfd 3 -config "$folder/dummy.conf" -configdir "$folder/conf.d" -logfile "$folder/Xorg.log" \
    -noreset -nolisten tcp -novtswitch -sharevts 3>"$fifo" >/dev/null 2>&1 &
  bench_keep $!
  read -r -t 60 number <"$fifo" || { echo "Xorg did not start:" >&2; tail -n 20 "$folder/Xorg.log" >&2; exit 1; }
  bench_display=:$number
  for ((i = 0; i < outputs; i++)); do bench_xrandr_output "DUMMY$i" 1920 1080 $((i * 1920)); done
  # A full probe, so that the server's current state (what a client that does not probe reads)
  # holds the outputs too.
  DISPLAY=$bench_display xrandr >/dev/null
  bench_x_server="Xorg with the dummy driver, $outputs outputs of 1920x1080"
}

# A fresh home for one start of the application, with these settings (JSON); prints the `env`
# arguments that give it to a program: the XDG folders in it, no display server named.
bench_home() {
  local home=$1 settings=$2
  mkdir -p "$home/.config/io.tarnivox.Tarnivox" "$home/.local/share" "$home/.local/state"
  mkdir -m 700 "$home/run"
  printf '%s\n' "$settings" >"$home/.config/io.tarnivox.Tarnivox/settings.json"
  printf '%s\n' -u DISPLAY -u WAYLAND_DISPLAY "HOME=$home" "XDG_DATA_HOME=$home/.local/share" \
    "XDG_CONFIG_HOME=$home/.config" "XDG_STATE_HOME=$home/.local/state" "XDG_RUNTIME_DIR=$home/run"
}

# Runs `first` and `second` (commands or functions, each given the round's number) `rounds` times,
# in turns: the first before the second in odd rounds, after it in even ones.
bench_alternate() {
  local rounds=$1 first=$2 second=$3 round
  for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then
      "$first" "$round"
      "$second" "$round"
    else
      "$second" "$round"
      "$first" "$round"
    fi
  done
}

# The median of the numbers on standard input (one a line); -1 when there are none.
bench_median() { sort -g | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : -1 }'; }

# The one-line verdict: what was measured against which goal, and whether it is met (0: met).
bench_verdict() {
  local met=$1 text=$2
  if [ "$met" = 0 ]; then echo "verdict: goal met: $text"; else echo "verdict: goal NOT met: $text"; fi
}
# Whether `value` compares to `goal` as `relation` says (<= or >=), for bench_verdict.
bench_within() { awk -v v="$1" -v g="$3" -v r="$2" 'BEGIN { exit !(r == "<=" ? v <= g : v >= g) }'; }
