#!/usr/bin/env bash
# Runs the catalogue benchmark and prints one line per measure: paging a
# category to its end against a set-of-ids merge, a show-tag refresh with day
# passes against one without, and the local story scan against `du -s`.
# Usage: bench/catalogue_bench.sh [build dir, default build/release]
set -euo pipefail
build="${1:-build/release}"
bin="$build/bench/qm_bench_CatalogueBench"
[ -x "$bin" ] || { echo "missing $bin: make bench builds it" >&2; exit 1; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("error_occurred"):
        print(f'{b["name"]}: {b.get("error_message")}')
        continue
    c = lambda k: b[k]
    kind = b["name"].split("/")[0]
    n = int(c("stories"))
    r = f'ratio median {c("ratio_median"):.2f} (min {c("ratio_min"):.2f}, max {c("ratio_max"):.2f})'
    if kind == "BM_CategoryPagedToItsEnd":
        print(f'category paged to its end, {n} stories: {r}; cache {c("cache_ms_median"):.2f} ms, '
              f'set of ids {c("idset_ms_median"):.2f} ms; {b.get("label", "")}')
    elif kind == "BM_RefreshWithDayPasses":
        print(f'show-tag refresh, {n} stories with day passes vs without: {r}; '
              f'{c("daypass_ms_median"):.2f} ms vs {c("plain_ms_median"):.2f} ms; {b.get("label", "")}')
    else:
        print(f'local scan of {n} installed stories vs du -s: {r}; scan {c("app_ms_median"):.0f} ms '
              f'(min {c("app_ms_min"):.0f}, max {c("app_ms_max"):.0f}), du {c("du_ms_median"):.1f} ms; {b.get("label", "")}')
PY
