#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target for a bounded time, each from a scratch copy of its
# checked-in corpus (what it learns stays out of the source tree), as many at
# once as there are processors, and fails when any target finds something. A
# finding's input is kept as build/fuzz/findings/<target>-crash-...; add it to
# fuzz/corpus/<target>/ once fixed, so that the corpus replay keeps it fixed.
#
# Usage: fuzz/run.sh [SECONDS_PER_TARGET [TARGET...]]   (after the fuzz preset's build)
# FUZZ_JOBS sets how many targets run at once (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=build/fuzz
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 1)}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for corpus in fuzz/corpus/*/; do targets+=("$(basename "$corpus")"); done
fi

mkdir -p "$build/findings"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A target's dictionary: the one the build generated from the rows (see
# fuzz/make_dictionary.cpp), or the checked-in one where there is none.
dictionary_of() {
    local family=${1%_differential}
    if [ -f "$build/fuzz/$family.dict" ]; then echo "$build/fuzz/$family.dict"; else echo "fuzz/$family.dict"; fi
}

# One target; its exit status goes to <log>.status.
fuzz_target() {
    local target=$1 log="$build/findings/$1.log" status=0
    local scratch="$build/scratch-corpus/$target"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    "$build/fuzz/${target}_fuzzer" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 \
        -dict="$(dictionary_of "$target")" \
        -artifact_prefix="$build/findings/$target-" \
        "$scratch" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    echo "$status" >"$log.status"
}

echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    rm -f "$build/findings/$target.log.status"  # a missing status is a failure
    fuzz_target "$target" &
    running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
    log="$build/findings/$target.log"
    status=$(cat "$log.status" 2>/dev/null || echo missing)
    printf '\n--- %s: %s s ---\n' "$target" "$seconds"
    if [ "$status" != 0 ]; then
        tail -n 60 "$log" >&2
        echo "$target: finding (exit $status), input in $build/findings/, log $log" >&2
        failed=1
        continue
    fi
    grep -E '^(Done|stat::(number_of_executed_units|peak_rss_mb|new_units_added))|cov: .*(INITED|DONE)' "$log"
done
exit "$failed"
