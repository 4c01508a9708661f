#!/usr/bin/env bash
# Builds the project and runs every benchmark executable (bench/*), by hand.
# Extra arguments go to each benchmark (e.g. --benchmark_filter=Uncached).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# OCRmyPDF is the peer that OcrBench measures the station's text recognition
# against, not something the project needs: installed here only, for the
# benchmarks.
if ! command -v ocrmypdf >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq ocrmypdf
fi
build_dir=${RAVELIN_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAVELIN_BUILD_BENCH=ON
cmake --build "$build_dir" -j "$(nproc)"
for bench in "$build_dir"/bin/*Bench "$build_dir"/bin/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  (cd "$build_dir/bin" && "./$(basename "$bench")" "$@")
done
