#!/usr/bin/env bash
# Runs one fuzz harness over its seed corpus in a scratch corpus folder of its
# own (libFuzzer writes what it finds into the first folder), then removes it.
#   tests/fuzz/run-fuzzer.sh build/fuzz/bin/fuzz_address tests/fuzz/corpus/address -runs=4000000
# Any further arguments go to libFuzzer (-runs=N, -max_total_time=S, -jobs=N).
set -euo pipefail
fuzzer=$1
seeds=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Qt's and gRPC's globals live to the end of the process: no leak reports.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# A crashing input is kept in the current folder (or FUZZ_ARTIFACTS/).
prefix=()
if [ -n "${FUZZ_ARTIFACTS:-}" ]; then prefix=(-artifact_prefix="$FUZZ_ARTIFACTS/"); fi
"$fuzzer" "${prefix[@]}" -print_final_stats=1 "$@" "$scratch" "$seeds"
