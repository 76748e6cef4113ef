#!/usr/bin/env bash
# Runs the download benchmark and prints, on one line, how RequestMgr::DownloadTo
# (written and hashed on the pool) compares with `curl | tee | md5sum` on the
# same 200 MiB file from the development service: the time ratio of
# interleaved pairs, the app's peak memory above idle, and the one-minute load
# average of the pairs (pairs above the limit flagged).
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
load = (f'load {c("load_median"):.1f} (min {c("load_min"):.1f}, max {c("load_max"):.1f})'
        + (f', {int(c("flagged_rounds"))} pairs FLAGGED above {c("load_limit"):.1f}' if c("flagged_rounds") else ''))
print(f'download 200 MiB, {int(c("rounds"))} pairs: time ratio app/(curl|tee|md5sum) median {c("ratio_median"):.2f} '
      f'(min {c("ratio_min"):.2f}, max {c("ratio_max"):.2f}), app median {c("app_ms_median"):.0f} ms, '
      f'peer median {c("curl_ms_median"):.0f} ms; {load}; peak memory app above idle median {c("app_peak_MiB_median"):.1f} MiB '
      f'(min {c("app_peak_MiB_min"):.1f}, max {c("app_peak_MiB_max"):.1f}); {b.get("label", "")}')
PY
