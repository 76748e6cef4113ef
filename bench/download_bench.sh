#!/usr/bin/env bash
# Runs the download benchmark and prints, on one line, how RequestMgr::Download
# compares with `curl -o` on the same 200 MiB file from the development
# service: the time ratio of interleaved pairs and each side's peak memory.
# Usage: bench/download_bench.sh [build dir, default build/release]
set -euo pipefail
build="${1:-build/release}"
bin="$build/bench/qm_bench_DownloadBench"
[ -x "$bin" ] || { echo "missing $bin: make bench builds it" >&2; exit 1; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
if b.get("error_occurred"):
    sys.exit(f'download benchmark: {b.get("error_message")}')
c = lambda k: b[k]
print(f'download 200 MiB, {int(c("rounds"))} pairs: time ratio app/curl median {c("ratio_median"):.2f} '
      f'(min {c("ratio_min"):.2f}, max {c("ratio_max"):.2f}), app median {c("app_ms_median"):.0f} ms, '
      f'curl median {c("curl_ms_median"):.0f} ms; peak memory app above idle median {c("app_peak_MiB_median"):.1f} MiB '
      f'(min {c("app_peak_MiB_min"):.1f}, max {c("app_peak_MiB_max"):.1f}), curl {c("curl_peak_MiB_median"):.1f} MiB; '
      f'{b.get("label", "")}')
PY
