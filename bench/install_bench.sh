#!/usr/bin/env bash
# Runs the install benchmark and prints, per case, the app's install time over
# each command-line peer's, per interleaved round (below 1: the app is
# faster): the checking pipeline (curl | tee | md5sum, then bsdtar) and the
# streamed one (curl | bsdtar -xf -, which checks nothing); each side's median
# time, the app's peak memory above idle and longest main-thread frame, and the
# one-minute load average of the rounds beside them (rounds above the limit flagged).
# Usage: bench/install_bench.sh [build dir, default build/release] [benchmark filter]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
build="${1:-build/release}"
filter="${2:-.}"
bin="$build/bench/qm_bench_InstallBench"
require_built "$bin"
require_tools curl md5sum bsdtar tee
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
    load = (f'load {c("load_median"):.1f} (min {c("load_min"):.1f}, max {c("load_max"):.1f})'
            + (f', {int(c("flagged_rounds"))} rounds FLAGGED above {c("load_limit"):.1f}' if c("flagged_rounds") else ''))
    print(f'{b["name"]} ({c("archive_MiB"):.0f} MiB archive, {int(c("rounds"))} rounds, {b.get("label", "")})')
    for side, what in (("checking", "curl|tee|md5sum, bsdtar"), ("streamed", "curl|bsdtar -xf -")):
        print(f'  vs {what}: ratio median {c("ratio_" + side + "_median"):.2f} '
              f'(min {c("ratio_" + side + "_min"):.2f}, max {c("ratio_" + side + "_max"):.2f}); '
              f'peer median {c(side + "_ms_median"):.0f} ms; {load}')
    print(f'  app median {c("app_ms_median"):.0f} ms (min {c("app_ms_min"):.0f}, max {c("app_ms_max"):.0f}); '
          f'peak above idle median {c("app_peak_MiB_median"):.1f} MiB (min {c("app_peak_MiB_min"):.1f}, max {c("app_peak_MiB_max"):.1f}); '
          f'longest main-thread frame median {c("frame_ms_median"):.1f} ms (max {c("frame_ms_max"):.1f}); {load}')
PY
