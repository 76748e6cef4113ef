#!/usr/bin/env bash
# Runs the install benchmark and prints the ratio of the app's install time to
# the command-line pipeline's (below 1: the app is faster).
# Usage: bench/install_bench.sh [build dir, default build/release]
set -euo pipefail
build="${1:-build/release}"
bin="$build/bench/qm_bench_InstallBench"
for tool in curl md5sum unzip; do
  command -v "$tool" >/dev/null || { echo "needs $tool on the PATH" >&2; exit 1; }
done
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
app = runs["BM_InstallerDownloadMd5Unzip"]
cli = runs["BM_CommandLineCurlMd5sumUnzip"]
print(f"installer {app:.1f} ms, curl+md5sum+unzip {cli:.1f} ms, ratio {app / cli:.2f}")
PY
