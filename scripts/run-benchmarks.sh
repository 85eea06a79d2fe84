#!/usr/bin/env bash
# Runs every micro-benchmark of bench/: run-benchmarks.sh BUILD_DIR
set -euo pipefail
build="$1"
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
