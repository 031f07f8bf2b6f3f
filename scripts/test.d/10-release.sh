# Native release build: module, the CLI, adapters and the main test suite.
set -euo pipefail
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release
