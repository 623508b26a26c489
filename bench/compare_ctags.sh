#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end: the wall time of `corvale lines -r` against that of
# `ctags -R -x --languages=C,C++,C#` on the same folders (by default the c,
# cpp and csharp folders of a corpus), in alternating runs after one warm-up
# run of each, and the ratio of their medians: once with all the cores given
# (both programs on `taskset -c CORES`) and once with both pinned to one core
# (`taskset -c CORE`).
#
#   bench/compare_ctags.sh [--cores LIST] [--one-core N] CORVALE CORPUS [RUNS]
#   bench/compare_ctags.sh --cores 11-14 --one-core 12 build/bench/tools/corvale /path/to/corpus 11
#
# --cores defaults to the processors this shell may run on, --one-core to the
# first of them. Needs bash 5 (EPOCHREALTIME), awk, taskset and universal-ctags.
set -euo pipefail

usage() { echo "usage: $0 [--cores LIST] [--one-core N] CORVALE CORPUS [RUNS]" >&2; exit 2; }
cores="" one_core=""
while [ $# -gt 0 ]; do
    case $1 in
        --cores) [ $# -ge 2 ] || usage; cores=$2; shift 2 ;;
        --one-core) [ $# -ge 2 ] || usage; one_core=$2; shift 2 ;;
        -*) usage ;;
        *) break ;;
    esac
done
[ $# -ge 2 ] || usage
corvale=$(realpath "$1")
corpus=$2
runs=${3:-11}
folders=(c cpp csharp)
command -v ctags >/dev/null || { echo "$0: ctags not found (apt-get install universal-ctags)" >&2; exit 2; }
command -v taskset >/dev/null || { echo "$0: taskset not found (apt-get install util-linux)" >&2; exit 2; }
[ -n "$cores" ] || cores=$(taskset -cp $$ | sed 's/.*: //')
[ -n "$one_core" ] || one_core=$(echo "$cores" | sed 's/[-,].*//')

cd "$corpus"
seconds() {  # the wall time of one run of the command, output thrown away
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

bytes=$(find "${folders[@]}" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
files=$(find "${folders[@]}" -type f | wc -l)
printf 'folders: %s (%d files, %.1f MB)\n' "${folders[*]}" "$files" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')"
printf 'runs: %d of each, alternating, after one warm-up run of each\n' "$runs"

# compare LABEL CPU_LIST: both programs on those processors (this shell moves
# there, and the programs inherit it, so no taskset run is timed).
compare() {
    local label=$1 cpus=$2 i
    taskset -cp "$cpus" $$ >/dev/null
    local ours=("$corvale" lines -r "${folders[@]}")
    local theirs=(ctags -R -x --languages=C,C++,C# "${folders[@]}")
    seconds "${ours[@]}" >/dev/null
    seconds "${theirs[@]}" >/dev/null
    local ours_times=() theirs_times=()
    for ((i = 0; i < runs; i++)); do
        ours_times+=("$(seconds "${ours[@]}")")
        theirs_times+=("$(seconds "${theirs[@]}")")
    done
    local ours_median theirs_median
    ours_median=$(printf '%s\n' "${ours_times[@]}" | median)
    theirs_median=$(printf '%s\n' "${theirs_times[@]}" | median)
    awk -v label="$label" -v ours="$ours_median" -v theirs="$theirs_median" 'BEGIN {
        printf "%s:\n", label
        printf "  corvale lines -r:                    median %.1f ms\n", ours * 1000
        printf "  ctags -R -x --languages=C,C++,C#:    median %.1f ms\n", theirs * 1000
        printf "  ratio (ctags / corvale):             %.1fx\n", theirs / ours
    }'
}
compare "all cores given (taskset -c $cores)" "$cores"
compare "both pinned to one core (taskset -c $one_core)" "$one_core"
