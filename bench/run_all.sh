#!/usr/bin/env bash
# Runs every benchmark: each bench/*_bench.sh script, then each benchmark
# program that no script runs, so a new *Bench.cpp is measured without a
# change here.
# Usage: bench/run_all.sh [build dir, default build/release]
set -euo pipefail
build="${1:-build/release}"
here="$(cd "$(dirname "$0")" && pwd)"
for script in "$here"/*_bench.sh; do
  echo "== $(basename "$script")"
  bash "$script" "$build"
done
for bin in "$build"/bench/qm_bench_*; do
  [ -x "$bin" ] || continue
  name="$(basename "$bin")"
  if grep -q "$name" "$here"/*_bench.sh; then continue; fi
  echo "== $name"
  "$bin"
done
