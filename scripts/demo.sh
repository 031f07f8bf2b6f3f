#!/usr/bin/env bash
# Renders the demo transition with the host program built by the release
# preset (quadroll demo), and says where it went.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/release/bin/quadroll demo "$@"
