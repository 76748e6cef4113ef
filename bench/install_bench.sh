#!/usr/bin/env bash
# Runs the install benchmark and prints one line per case: the app's install
# time over the command-line pipeline's, per interleaved round (below 1: the
# app is faster), each side's median time and peak memory, and the app's
# longest main-thread frame.
# Usage: bench/install_bench.sh [build dir, default build/release] [benchmark filter]
set -euo pipefail
build="${1:-build/release}"
filter="${2:-.}"
bin="$build/bench/qm_bench_InstallBench"
[ -x "$bin" ] || { echo "missing $bin: make bench builds it" >&2; exit 1; }
for tool in curl md5sum bsdtar unzip; do
  command -v "$tool" >/dev/null || { echo "needs $tool on the PATH (scripts/setup installs it)" >&2; exit 1; }
done
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_filter="$filter" --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("error_occurred"):
        print(f'{b["name"]}: {b.get("error_message")}')
        continue
    c = lambda k: b[k]
    print(f'{b["name"]} ({c("archive_MiB"):.0f} MiB archive, {int(c("rounds"))} rounds, {b.get("label", "")})')
    for side in ("bsdtar", "unzip"):
        print(f'  vs curl+md5sum+{side}: ratio median {c("ratio_" + side + "_median"):.2f} '
              f'(min {c("ratio_" + side + "_min"):.2f}, max {c("ratio_" + side + "_max"):.2f}); '
              f'{side} side median {c(side + "_ms_median"):.0f} ms, peak {c(side + "_peak_MiB_median"):.1f} MiB')
    print(f'  app median {c("app_ms_median"):.0f} ms (min {c("app_ms_min"):.0f}, max {c("app_ms_max"):.0f}); '
          f'peak above idle median {c("app_peak_MiB_median"):.1f} MiB (min {c("app_peak_MiB_min"):.1f}, max {c("app_peak_MiB_max"):.1f}); '
          f'longest main-thread frame median {c("frame_ms_median"):.1f} ms (min {c("frame_ms_min"):.1f}, max {c("frame_ms_max"):.1f})')
PY
