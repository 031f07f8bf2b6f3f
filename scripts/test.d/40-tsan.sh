# The whole suite under ThreadSanitizer; a reported race fails the test.
set -euo pipefail
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan
