#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How much faster one build of corvale_bench is than another, on a machine
# whose speed drifts by tens of per cent from one minute to the next: each
# benchmark is run by the two programs in turn, one short run each, many
# times, and only the ratio of each adjacent pair counts. Prints, per
# benchmark, the medians of both and the median ratio (new / old) with the
# middle half of the ratios.
#
#   bench/compare_builds.sh ROUNDS OLD_PROGRAM NEW_PROGRAM BENCHMARK... [-- OPTION...]
#
# BENCHMARK is a name as corvale_bench lists it (`--benchmark_list_tests`),
# e.g. 'parse_c|c' or 'parse_c[avx2]|csharp'; OPTIONs go to both programs,
# e.g. --corpus=/path/to/corpus. Copy the old program aside before building
# the new one:
#   cp build/bench/bench/corvale_bench /tmp/old_bench   # then change, build
#   bench/compare_builds.sh 15 /tmp/old_bench build/bench/bench/corvale_bench 'parse_c|c' -- --corpus=DIR
set -euo pipefail
if [ $# -lt 4 ]; then
    sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
rounds=$1
old=$2
new=$3
shift 3
names=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    names+=("$1")
    shift
done
[ $# -gt 0 ] && shift
options=("$@")

# One short run of the benchmark FUNCTION|TEXT; prints its rate in GB/s,
# from the table corvale_bench prints at its end.
rate() {
    local program=$1 filter=$2 function=${3%%|*} text=${3#*|}
    "$program" "${options[@]}" --benchmark_filter="$filter" --benchmark_repetitions=1 \
        --benchmark_min_time=0.15 2>/dev/null |
        awk -F' [|] ' -v f="$function" -v t="| $text" '$1 == t && $5 == f { print $6; exit }'
}

for name in "${names[@]}"; do
    # The name as a whole-name filter: brackets match any unit, `|` itself.
    filter="^$(printf '%s' "$name" | sed 's/[][]/./g; s/|/\\|/g')\$"
    pairs=$(for ((r = 0; r < rounds; ++r)); do
        printf '%s %s\n' "$(rate "$old" "$filter" "$name")" "$(rate "$new" "$filter" "$name")"
    done)
    printf '%s\n' "$pairs" | awk -v name="$name" '
        function median(a, n,    i, j, t) {
            for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
            return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
        }
        NF == 2 && $1 > 0 { ++n; o[n] = $1; w[n] = $2; r[n] = $2 / $1 }
        END {
            if (n == 0) { printf "%s: no runs (is the name right?)\n", name; exit 1 }
            mo = median(o, n); mw = median(w, n); mr = median(r, n)  # (sorts r, for its quarters too)
            printf "%-32s old %6.2f GB/s  new %6.2f GB/s  new/old %.3f  (middle half %.3f to %.3f, %d pairs)\n",
                name, mo, mw, mr, r[int((n + 3) / 4)], r[int((3 * n + 3) / 4)], n
        }'
done
