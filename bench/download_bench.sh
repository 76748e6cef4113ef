#!/usr/bin/env bash
# Runs the download benchmark and prints how RequestMgr::Download compares
# with `curl -o` on the same 200 MiB loopback file.
# Usage: bench/download_bench.sh [build-dir]   (default: build/release)
set -euo pipefail
build="${1:-build/release}"
bin="$build/bench/qm_bench_DownloadBench"
[ -x "$bin" ] || { echo "missing $bin: build target qm_bench_DownloadBench first" >&2; exit 1; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
ours, curl = runs["BM_RequestMgrDownload"], runs["BM_CurlCommandLine"]
mib = 200.0
for name, b in (("RequestMgr::Download", ours), ("curl -o", curl)):
    ms = b["real_time"]
    print(f"{name:22s} {ms:9.1f} ms  {mib / (ms / 1000):8.1f} MiB/s")
print(f"peak RSS growth during RequestMgr::Download: {ours.get('peak_rss_growth_MiB', 0):.1f} MiB")
print(f"time ratio RequestMgr::Download / curl -o: {ours['real_time'] / curl['real_time']:.2f}")
PY
