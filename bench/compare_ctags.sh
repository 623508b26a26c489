#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end: the wall time of `corvale lines -r` against that of
# `ctags -R -x --languages=C,C++,C#` on the same folders (by default the c,
# cpp and csharp folders of a corpus), in alternating runs after one warm-up
# run of each, and the ratio of their medians.
#
#   bench/compare_ctags.sh CORVALE CORPUS [RUNS]
#   bench/compare_ctags.sh build/bench/tools/corvale /path/to/corpus 11
#
# Needs bash 5 (EPOCHREALTIME), awk and universal-ctags.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 CORVALE CORPUS [RUNS]" >&2
    exit 2
fi
corvale=$(realpath "$1")
corpus=$2
runs=${3:-11}
folders=(c cpp csharp)
command -v ctags >/dev/null || { echo "$0: ctags not found (apt-get install universal-ctags)" >&2; exit 2; }

cd "$corpus"
seconds() {  # the wall time of one run of the command, output thrown away
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ours=("$corvale" lines -r "${folders[@]}")
theirs=(ctags -R -x --languages=C,C++,C# "${folders[@]}")
seconds "${ours[@]}" >/dev/null
seconds "${theirs[@]}" >/dev/null
ours_times=() theirs_times=()
for ((i = 0; i < runs; i++)); do
    ours_times+=("$(seconds "${ours[@]}")")
    theirs_times+=("$(seconds "${theirs[@]}")")
done
ours_median=$(printf '%s\n' "${ours_times[@]}" | median)
theirs_median=$(printf '%s\n' "${theirs_times[@]}" | median)
bytes=$(find "${folders[@]}" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
files=$(find "${folders[@]}" -type f | wc -l)

awk -v folders="${folders[*]}" -v files="$files" -v bytes="$bytes" -v runs="$runs" \
    -v ours="$ours_median" -v theirs="$theirs_median" 'BEGIN {
    printf "folders: %s (%d files, %.1f MB)\n", folders, files, bytes / 1e6
    printf "runs: %d of each, alternating, after one warm-up run of each\n", runs
    printf "corvale lines -r:                    median %.1f ms\n", ours * 1000
    printf "ctags -R -x --languages=C,C++,C#:    median %.1f ms\n", theirs * 1000
    printf "ratio (ctags / corvale):             %.1fx\n", theirs / ours
}'

