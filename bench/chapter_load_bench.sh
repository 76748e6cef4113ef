#!/usr/bin/env bash
# Runs the chapter benchmark and prints the chapter manager's times against a
# plain nlohmann::json::parse of the same files (above 1: the manager is slower).
# Usage: bench/chapter_load_bench.sh [build dir, default build/release]
set -euo pipefail
build="${1:-build/release}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$build/bench/qm_bench_ChapterLoadBench" --benchmark_format=json --benchmark_out="$out" \
  --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
parse = runs["BM_NlohmannParseOfTheFiles"]
load = runs["BM_ChapterMgrLoad"]
walk = runs["BM_ChapterMgrLoadAndWalk"]
print(f"parse {parse:.1f} ms; load {load:.1f} ms, ratio {load / parse:.2f}; "
      f"load and walk {walk:.1f} ms, ratio {walk / parse:.2f}")
PY
