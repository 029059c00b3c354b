#!/usr/bin/env bash
# Builds and runs every test: the release build (unit, processor, editor, host,
# install and package tests), the unit and processor tests under ASan+UBSan and
# under ThreadSanitizer, then each fuzz target for a bounded time.
# The release build treats a warning in our own code as an error, so CI fails on it.
#   HALVORIN_SKIP_SANITIZERS=1   release tests alone, a quick local check: no ASan,
#                                TSan or fuzzing (the fuzzers are sanitizer builds too)
#   HALVORIN_FUZZ_SECONDS=N      seconds per fuzz target (default 30; 0 skips fuzzing)
#   HALVORIN_JOBS=N              parallel build and test jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs="${HALVORIN_JOBS:-$(nproc)}"
passed=0
failed=0
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

run_preset() {
    local preset=$1; shift
    local configure=()
    [ "$preset" != release ] || configure=(-DHALVORIN_WARNINGS_AS_ERRORS=ON)
    echo "=== $preset: configure and build"
    cmake --preset "$preset" "${configure[@]}" > /dev/null
    if ! cmake --build --preset "$preset" -j "$jobs" "$@"; then
        echo "=== $preset: build failed (in the release build a warning in our code is an error)"
        exit 1
    fi
    echo "=== $preset: tests"
    local rc=0
    ctest --preset "$preset" -j "$jobs" --timeout 900 2>&1 | tee "$log" || rc=$?
    local total fails
    total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
    fails=$(sed -n 's/.* \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -1)
    if [ -z "$total" ]; then
        echo "=== $preset: ctest reported no result"
        failed=$((failed + 1))
        return
    fi
    passed=$((passed + total - fails))
    failed=$((failed + fails))
    [ "$rc" -eq 0 ] || [ "$fails" -gt 0 ] || failed=$((failed + 1))
}

run_preset release

if [ "${HALVORIN_SKIP_SANITIZERS:-0}" != "1" ]; then
    # the sanitizer builds need only the test programs, not the plug-in bundles
    run_preset asan --target halvorin_test_programs
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_preset tsan --target halvorin_test_programs
fi

fuzz_seconds="${HALVORIN_FUZZ_SECONDS:-30}"
[ "${HALVORIN_SKIP_SANITIZERS:-0}" != "1" ] || fuzz_seconds=0
if [ "$fuzz_seconds" != "0" ]; then
    echo "=== fuzz: ${fuzz_seconds}s per target"
    if bash scripts/run-fuzzers.sh "$fuzz_seconds"; then
        echo "=== fuzz: no findings"
    else
        echo "=== fuzz: FINDINGS (see build/fuzz/findings)"
        failed=$((failed + 1))
    fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
