#!/usr/bin/env bash
# Starts the Doriradu on a demo data folder under the build folder.
set -euo pipefail
build="$1"
if [ ! -x "$build/bin/tovalo2-doriradu" ]; then
  echo "Built. The Doriradu program is not part of this build yet."
  exit 0
fi
exec bash scripts/run-doriradu-demo.sh "$build"
