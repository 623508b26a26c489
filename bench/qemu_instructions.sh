#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Instructions per unit of one call in a cross build for 64-bit ARM, counted
# under qemu-aarch64-static, which runs no valgrind and (in Debian) has no
# instruction-count plugin: each instruction is run as a block of its own
# (-singlestep) and logged as it runs (-d exec,nochain), the log kept to the
# library's own code (-dfilter, the address ranges of the functions the
# library's objects define), and its lines counted. Unlike callgrind's counts
# (callgrind_instructions.sh), those of the C library's functions the call
# reaches (memcpy, malloc) are left out.
#
#   bench/qemu_instructions.sh BUILD FUNCTION TEXT [--corpus=DIR] [--set=NAME]
#
# BUILD: a build folder of the aarch64 toolchain with -DCORVALE_BUILD_BENCHMARKS=ON
# (see bench/README.md); FUNCTION, TEXT and the options as for corvale_instructions.
set -euo pipefail
[ $# -ge 3 ] || { sed -n '3,16p' "$0" >&2; exit 2; }
build=$1
shift
program="$build/bench/corvale_instructions"
objects="$build/src/CMakeFiles/corvale_objects.dir"
[ -x "$program" ] && [ -d "$objects" ] || { echo "no $program or $objects" >&2; exit 2; }
nm_tool=${NM:-aarch64-linux-gnu-nm}
qemu=${QEMU:-qemu-aarch64-static}

# The library's functions: the text symbols its objects define, as the
# program holds them, each as START..END.
ranges=$(
    find "$objects" -name '*.o' -exec "$nm_tool" --defined-only {} + | awk '$2 ~ /^[tTwW]$/ {print $3}' | sort -u >"$build/library_functions.txt"
    "$nm_tool" --defined-only --print-size "$program" | awk 'NF == 4 && $3 ~ /^[tTwW]$/ {print $4, $1, $2}' | sort -k1,1 |
        join - "$build/library_functions.txt" |
        while read -r name start size; do printf '0x%x..0x%x\n' $((16#$start)) $((16#$start + 16#$size - 1)); done |
        sort -u | paste -sd, -
)
[ -n "$ranges" ] || { echo "no library functions found in $program" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out" "$out.count"' EXIT
"$qemu" -singlestep -d exec,nochain -dfilter "$ranges" -D /dev/fd/3 "$program" "$@" 3> >(grep -c '^Trace' >"$out.count") >"$out"
wait
units=$(sed -n 's/^units //p' "$out")
instructions=$(cat "$out.count")
[ -n "$units" ] && [ -n "$instructions" ] || { cat "$out" >&2; exit 1; }
awk -v i="$instructions" -v u="$units" -v f="$1" -v t="$2" \
    'BEGIN { printf "%s on %s: %d instructions for %d units: %.3f per unit\n", f, t, i, u, i / u }'
