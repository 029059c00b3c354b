#!/usr/bin/env bash
# Builds and runs every test: the release build (unit, processor and host tests),
# then the unit and processor tests under ASan+UBSan and under ThreadSanitizer.
# HALVORIN_SKIP_SANITIZERS=1 runs the release tests alone (a quick local check).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs="${HALVORIN_JOBS:-$(nproc)}"

run_preset() {
    local preset=$1; shift
    echo "=== $preset: configure and build"
    cmake --preset "$preset" > /dev/null
    cmake --build --preset "$preset" -j "$jobs" "$@"
    echo "=== $preset: tests"
    ctest --preset "$preset" -j "$jobs" --timeout 600
}

run_preset release

if [ "${HALVORIN_SKIP_SANITIZERS:-0}" != "1" ]; then
    # the sanitizer builds need only the test programs, not the plug-in bundles
    run_preset asan --target halvorin_test_programs
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_preset tsan --target halvorin_test_programs
fi
