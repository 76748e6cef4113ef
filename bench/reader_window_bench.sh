#!/usr/bin/env bash
# Frame times while chapter 1 of story 101 plays in a real window (Xvfb of its
# own, Mesa's software GL, SDL's own choice of renderer), paced in real time
# against the development service: bench/ReaderChapterBench, one new process
# per run (a fresh data directory each time; the story is installed by its
# loading screen before anything is measured). Each run: the drawn frames
# from the reader's first finished line until the chapter's last line is
# left, p50/p99/max of their work (input, updates, drawing and presenting,
# the present's wait for the refresh included) and how many took over 16.7
# and 33 ms, with the main thread's processor time per drawn frame beside it.
# The data directory is under /tmp, whose file system is printed: the app's
# store commits each change to disk before it goes on (on the main thread),
# so a disk busy with other writers can stretch a frame.
# Each run prints the 1-minute load average and is flagged when it is above
# LOAD_LIMIT (default: the number of processors); the summary gives min,
# median and max over the runs.
#
# Usage: bench/reader_window_bench.sh [build dir, default build/release] [runs, default 5]
# Environment: LOAD_LIMIT (nproc)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build="${1:-build/release}"
runs="${2:-5}"
load_limit="${LOAD_LIMIT:-$(nproc)}"
program="$build/bench/qm_bench_ReaderChapterBench"
require_built "$program" "$build/tools/devservice/qm_devservice"
require_tools python3 Xvfb

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 160

echo "chapter 1 of story 101 read with taps in a window; data under /tmp ($(stat -f -c %T /tmp)); $(nproc) processors; runs flagged when the 1-minute load is above $load_limit"
for i in $(seq 1 "$runs"); do
  "$program" --benchmark_format=json --benchmark_out="$work/run$i.json" --benchmark_out_format=json \
    >/dev/null 2>"$work/run$i.err" || { cat "$work/run$i.err" >&2; exit 1; }
done

python3 - "$load_limit" "$work"/run*.json <<'EOF'
import json, statistics, sys
limit = float(sys.argv[1])
rows = []
for n, path in enumerate(sys.argv[2:], 1):
    bench = json.load(open(path))["benchmarks"][0]
    if bench.get("error_occurred"):
        print(f"run {n}: {bench.get('error_message', 'failed')}")
        continue
    flag = "  (load above the limit)" if bench["load1"] > limit else ""
    print(f"run {n}: {bench['played_s']:.1f} s of chapter 1, {bench['taps']:.0f} taps, {bench['frames']:.0f} frames, "
          f"{bench['drawn']:.0f} drew; drawn frames p50 {bench['p50_ms']:.1f} ms, p99 {bench['p99_ms']:.1f} ms, "
          f"max {bench['max_ms']:.1f} ms, {bench['over_16.7']:.0f} over 16.7 ms, {bench['over_33']:.0f} over 33 ms; "
          f"main-thread processor p50 {bench['cpu_p50_ms']:.1f} ms, p99 {bench['cpu_p99_ms']:.1f} ms, "
          f"max {bench['cpu_max_ms']:.1f} ms; {bench['label']}{flag}")
    rows.append(bench)
if not rows:
    sys.exit("no run reached the end of chapter 1")

def spread(key, digits=1):
    values = [r[key] for r in rows]
    return (f"min {min(values):.{digits}f}, median {statistics.median(values):.{digits}f}, "
            f"max {max(values):.{digits}f}")

share = [100 * r["over_16.7"] / r["drawn"] if r["drawn"] else 0 for r in rows]
print(f"chapter 1 played, drawn frames over {len(rows)} runs: p50 ms {spread('p50_ms')}; p99 ms {spread('p99_ms')}; "
      f"max ms {spread('max_ms')}; over 16.7 ms {spread('over_16.7', 0)} "
      f"({min(share):.2f} / {statistics.median(share):.2f} / {max(share):.2f} % of drawn); "
      f"over 33 ms {spread('over_33', 0)}; main-thread processor p99 ms {spread('cpu_p99_ms')}; "
      f"load {spread('load1', 2)}")
EOF
