#!/usr/bin/env bash
# The app in a real window (Xvfb, Mesa's software GL, SDL's own choice of
# renderer), against the development service on loopback, with the
# recommended story installed (a first, unmeasured launch installs it). Each
# run is a new process that writes a frame log (--frame-log: each frame's
# main-thread work including drawing and presenting, and whether it drew):
#   first second of home  the frames of the first second after the first
#                         drawn home frame: how many drew, p50/p99/max of
#                         their work and how many took over 16.7 and 33 ms;
#                         the work's wall time holds the present's wait for
#                         the display's refresh, so the main thread's own
#                         processor time per frame is given beside it
#   idle CPU              processor time of the process (all threads, from
#                         /proc/PID/stat) over IDLE_SECONDS of the home
#                         screen left alone after SETTLE_SECONDS, in percent
#                         of one core
# Then the Stories tab scrolled in a window: bench/HomeListBench (all of it,
# its window variant on this display) with p50/p99/max of the frame times.
# Each run prints the load average beside its figures and is flagged when the
# 1-minute load is above LOAD_LIMIT (default: the number of processors): on a
# shared machine such runs say more about the neighbours than about the app.
#
# Usage: bench/window_bench.sh [build dir, default build/release] [runs, default 5]
# Environment: IDLE_SECONDS (20), SETTLE_SECONDS (3), LOAD_LIMIT (nproc)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build="${1:-build/release}"
runs="${2:-5}"
idle_seconds="${IDLE_SECONDS:-20}"
settle_seconds="${SETTLE_SECONDS:-3}"
load_limit="${LOAD_LIMIT:-$(nproc)}"
app="$build/src/main/quillmoor"
service="$build/tools/devservice/qm_devservice"
require_built "$app" "$service"
require_tools python3 Xvfb

work="$(mktemp -d)"
service_pid=""
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 140

start_devservice "$service" "$work"

home_marker='quillmoor: first home frame drawn'
ticks="$(getconf CLK_TCK)"

# Processor ticks (user + system, all threads) of a process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# One launch: waits for home, then measures; prints "<frames file> <idle %> <load>".
launch() {
  local data="$1" frames="$2" measure="$3"
  local log="$work/launch.log"
  rm -f "$log"
  "$app" --data-dir "$data" --log "$log" --frame-log "$frames" >/dev/null 2>&1 &
  app_pid=$!
  until [ -f "$log" ] && grep -qF "$home_marker" "$log"; do
    kill -0 "$app_pid" 2>/dev/null || { echo "the app exited before reaching home; see its log:" >&2; cat "$log" >&2; exit 1; }
    if [ -f "$log" ] && grep -qF "no window could be opened" "$log"; then
      echo "no window could be opened on $DISPLAY" >&2
      exit 1
    fi
    sleep 0.01
  done
  local idle="-"
  if [ "$measure" = yes ]; then
    sleep "$settle_seconds"
    local before after
    before="$(cpu_ticks "$app_pid")"
    sleep "$idle_seconds"
    after="$(cpu_ticks "$app_pid")"
    idle="$(python3 -c "print(f'{($after - $before) / $ticks / $idle_seconds * 100:.2f}')")"
  fi
  local load
  load="$(cut -d' ' -f1 /proc/loadavg)"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  echo "$frames $idle $load"
}

data="$work/data"
mkdir -p "$data"
launch "$data" "$work/install.frames" no >/dev/null  # installs the recommended story
[ -d "$data/books/novel_101" ] || { echo "the first launch installed no story" >&2; exit 1; }
renderer="$(grep -o 'UI: window .*' "$work/launch.log" | head -1 || true)"
echo "window: ${renderer:-unknown}; $(nproc) processors; runs flagged when the 1-minute load is above $load_limit"

results=()
for i in $(seq 1 "$runs"); do results+=("$(launch "$data" "$work/run$i.frames" yes)"); done

printf '%s\n' "${results[@]}" | python3 -c '
import statistics, sys
limit = float(sys.argv[1])
idle_s = sys.argv[2]

def pct(values, p):
    values = sorted(values)
    if not values:
        return 0.0
    k = (len(values) - 1) * p / 100
    lo = int(k)
    hi = min(lo + 1, len(values) - 1)
    return values[lo] + (values[hi] - values[lo]) * (k - lo)

def spread(values):
    return f"min {min(values):.2f}, median {statistics.median(values):.2f}, max {max(values):.2f}"

idle, p99s, maxes, over16, over33, drawn_counts = [], [], [], [], [], []
for n, line in enumerate(sys.stdin, 1):
    path, cpu, load = line.split()
    rows = [l.split() for l in open(path) if l.strip()]
    rows = [(float(t), float(w), d == "1", h == "1", float(c)) for t, w, d, h, c in rows]
    start = next((t for t, w, d, h, c in rows if h), None)
    first = [w for t, w, d, h, c in rows if h and d and t - start <= 1000] if start is not None else []
    cpu_first = [c for t, w, d, h, c in rows if h and d and t - start <= 1000] if start is not None else []
    frames = [w for t, w, d, h, c in rows if h and t - start <= 1000] if start is not None else []
    flag = "  (load above the limit)" if float(load) > limit else ""
    p50, p99, mx = pct(first, 50), pct(first, 99), max(first, default=0)
    o16 = sum(1 for w in first if w > 16.7)
    o33 = sum(1 for w in first if w > 33.0)
    print(f"run {n}: first second of home: {len(frames)} frames, {len(first)} drew; drawn frames p50 {p50:.1f} ms, "
          f"p99 {p99:.1f} ms, max {mx:.1f} ms, {o16} over 16.7 ms, {o33} over 33 ms; main-thread processor "
          f"p50 {pct(cpu_first, 50):.1f} ms, p99 {pct(cpu_first, 99):.1f} ms, max {max(cpu_first, default=0):.1f} ms; "
          f"idle CPU {cpu} % of one core over {idle_s} s; load {load}{flag}")
    idle.append(float(cpu)); p99s.append(p99); maxes.append(mx); over16.append(o16); over33.append(o33)
    drawn_counts.append(len(first))
print(f"idle CPU of the home screen, % of one core: {spread(idle)} ({len(idle)} runs)")
print(f"first second of home, drawn frames: count {spread(drawn_counts)}; p99 ms {spread(p99s)}; "
      f"max ms {spread(maxes)}; over 16.7 ms {spread(over16)}; over 33 ms {spread(over33)}")
' "$load_limit" "$idle_seconds"

echo "Stories tab scrolled (bench/HomeListBench; the InWindow rows are drawn in the window):"
"$build/bench/qm_bench_HomeListBench" --benchmark_counters_tabular=true 2>&1 | grep -v '^\*\*\*'
