#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions per unit of text, counted by callgrind: a figure that does not
# move with the load of a shared machine, unlike the times of corvale_bench.
#
#   bench/callgrind_instructions.sh BUILD_DIR FUNCTION TEXT [--corpus=DIR] [--set=portable|sse2|avx2|avx2_bmi2]
#
# BUILD_DIR is a build with CORVALE_BUILD_BENCHMARKS=ON (the `bench` preset:
# build/bench). FUNCTION and TEXT as for corvale_instructions, e.g.
#   bench/callgrind_instructions.sh build/bench parse_vb vb6 --corpus=/path/to/corpus
# Only the call itself is counted (callgrind collects inside
# corvale_measured_call alone), not reading or generating the text.
set -euo pipefail
if [ $# -lt 3 ]; then
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
build=$1
shift
program="$build/bench/corvale_instructions"
[ -x "$program" ] || { echo "no $program: configure with -DCORVALE_BUILD_BENCHMARKS=ON and build" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

out=$(mktemp)
trap 'rm -f "$out" "$out.log"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect=corvale_measured_call \
    "$program" "$@" >"$out.log" 2>&1 || { cat "$out.log" >&2; exit 1; }
units=$(sed -n 's/^units //p' "$out.log")
instructions=$(sed -n 's/^totals: //p' "$out" | awk '{print $1}')
[ -n "$units" ] && [ -n "$instructions" ] || { cat "$out.log" >&2; exit 1; }
awk -v i="$instructions" -v u="$units" -v f="$1" -v t="$2" \
    'BEGIN { printf "%s on %s: %d instructions for %d units: %.3f per unit\n", f, t, i, u, i / u }'
