#!/usr/bin/env bash
# Configures and builds the native release preset. Configuring again is
# cheap and picks up folders that joined the tree since the last run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
