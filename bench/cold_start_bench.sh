#!/usr/bin/env bash
# Cold start of the app to its first drawn frame of the home window, against
# the development service on loopback, with the recommended story already
# installed (a first, unmeasured launch installs it). The app draws into a
# window of SDL's offscreen video driver (no screen needed), every frame, as
# it would on a desktop; sound goes to SDL's dummy driver.
#
# Each measured launch is a new process. Wall time runs from just before the
# exec to the log line the app writes once the first frame showing "HomeView"
# has been drawn (the log's own millisecond timestamps); peak memory is the
# process's VmHWM, read at that moment. The time is also split at two log
# lines: the data directory line (process start with its libraries' loading,
# and the settings) and the window line (the store, the video set-up and the
# window's renderer, which for GL loads and starts the driver); the rest is
# the app's own start-up to the first drawn home frame. Two modes:
#   paced    the real loop at 60 frames per second (what a user waits through,
#            including the loading screen's 0.8 s cover fade)
#   virtual  frames as fast as possible on the virtual clock (--seconds), so the
#            time is the app's own work plus the service's answers
#
# Usage: bench/cold_start_bench.sh [build dir, default build/release] [runs per mode, default 5]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build="${1:-build/release}"
runs="${2:-5}"
app="$build/src/main/quillmoor"
service="$build/tools/devservice/qm_devservice"
require_built "$app" "$service"
require_tools python3

work="$(mktemp -d)"
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The line the app logs once a frame with the home window has been drawn.
home_marker='quillmoor: first home frame drawn'
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

start_devservice "$service" "$work"

# Milliseconds since the epoch of the first log line holding $2 in log $1.
log_ms() {
  local stamp
  stamp="$(grep -F -m1 "$2" "$1" | cut -d' ' -f1)"
  date -d "$stamp" +%s%3N
}

# One launch: prints "<wall ms> <peak KiB> <ms to the data directory line> <ms to the window line>".
launch() {
  local data="$1"
  shift
  local log="$work/launch.log"
  rm -f "$log"
  local start
  start="$(date +%s%3N)"
  "$app" --data-dir "$data" --log "$log" "$@" >/dev/null 2>&1 &
  local pid=$!
  until [ -f "$log" ] && grep -qF "$home_marker" "$log"; do
    kill -0 "$pid" 2>/dev/null || { echo "the app exited before reaching home; see $log" >&2; cat "$log" >&2; exit 1; }
    if [ -f "$log" ] && grep -qF "no window could be opened" "$log"; then
      kill "$pid" 2>/dev/null || true
      echo "SDL's offscreen video driver gave no window: nothing is drawn" >&2
      exit 1
    fi
    sleep 0.002
  done
  local peak
  peak="$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  local home data window
  home="$(log_ms "$log" "$home_marker")"
  data="$(log_ms "$log" 'quillmoor: data directory')"
  window="$(log_ms "$log" 'UI: window ')"
  echo "$((home - start)) $peak $((data - start)) $((window - start))"
}

data="$work/data"
mkdir -p "$data"
launch "$data" >/dev/null  # installs the recommended story
[ -d "$data/books/novel_101" ] || { echo "the first launch installed no story" >&2; exit 1; }

for mode in paced virtual; do
  extra=()
  [ "$mode" = virtual ] && extra=(--seconds 100000)
  results=()
  for _ in $(seq 1 "$runs"); do results+=("$(launch "$data" "${extra[@]}")"); done
  printf '%s\n' "${results[@]}" | python3 -c '
import statistics, sys
mode = sys.argv[1]
rows = [tuple(map(int, line.split())) for line in sys.stdin if line.strip()]
ms = [r[0] for r in rows]
kb = [r[1] for r in rows]
def spread(values):
    return f"median {statistics.median(values):.0f} (min {min(values)}, max {max(values)})"
print(f"{mode:8s} cold start to the first drawn home frame: median {statistics.median(ms):.0f} ms (min {min(ms)}, max {max(ms)}), "
      f"peak memory median {statistics.median(kb) / 1024:.1f} MiB (max {max(kb) / 1024:.1f}), {len(rows)} runs; load {sys.argv[2]}")
print(f"{mode:8s}   to the data directory line {spread([r[2] for r in rows])} ms; "
      f"to the window line {spread([r[3] - r[2] for r in rows])} ms more; "
      f"to the first home frame {spread([r[0] - r[3] for r in rows])} ms more")
' "$mode" "$(cut -d' ' -f1-3 /proc/loadavg)"
done
