#!/usr/bin/env bash
# Runs every micro-benchmark of bench/: run-benchmarks.sh BUILD_DIR
set -euo pipefail
build="$1"
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
# The client's memory at rest against the real Doriradu (needs port 5124 free).
if [ -x "$build/bin/tovalo2" ] && [ -x "$build/bin/tovalo2-doriradu" ]; then
  echo "== client-memory"
  bash bench/client-memory.sh "$build" 1000 || echo "client-memory: skipped"
fi
# The client's peak memory under a flood of 1 MiB messages (a stand-in Doriradu, python3).
if [ -x "$build/bin/tovalo2" ] && command -v python3 > /dev/null; then
  echo "== client-flood"
  bash bench/client-flood.sh "$build" 1000
fi
