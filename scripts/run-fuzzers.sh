#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a bounded time on a copy
# of its seed corpus (the committed corpus is never modified).
#
#   scripts/run-fuzzers.sh [SECONDS_PER_TARGET]    default 60
#
# Findings (crash-*, leak-*, timeout-*, oom-*) are kept in build/fuzz/findings/TARGET;
# the script exits non-zero when any target found something.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"

# Each entry: target name, its seed corpus folder below fuzz/corpus and, where
# one helps, a dictionary of tokens below fuzz/.
targets=(
    "fuzz_wav wav wav.dict"
    "fuzz_ir_load wav wav.dict"
    "fuzz_host_state host_state"
    "fuzz_preset preset"
)

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2

status=0
for entry in "${targets[@]}"; do
    read -r target corpus dictionary <<<"$entry"
    dictionaryOption=()
    [ -z "$dictionary" ] || dictionaryOption=(-dict="$root/fuzz/$dictionary")
    work="$(mktemp -d)"
    findings="$build/findings/$target"
    mkdir -p "$findings"
    cp -r "$root/fuzz/corpus/$corpus/." "$work/"

    echo "== $target: ${seconds}s on a copy of fuzz/corpus/$corpus"
    set +e
    "$build/fuzz/$target" "$work" "${dictionaryOption[@]}" \
        -max_total_time="$seconds" -timeout=20 \
        -artifact_prefix="$findings/" -print_final_stats=1 2>"$findings/log.txt"
    rc=$?
    set -e

    grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb)' "$findings/log.txt" || true
    echo "   corpus: $(ls "$work" | wc -l) inputs after the run"
    found="$(find "$findings" -maxdepth 1 -type f ! -name log.txt | wc -l)"
    if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
        echo "   FINDINGS: exit code $rc, $found file(s) in $findings"
        status=1
    else
        echo "   no findings"
    fi
    rm -rf "$work"
done
exit $status
