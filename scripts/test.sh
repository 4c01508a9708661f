#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test with CTest,
# then checks the sources against .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build_dir=${RAVELIN_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j "$(nproc)"
status=0
(cd "$build_dir" && ctest --output-on-failure -j "$(nproc)" --timeout 300) || status=$?
# Last, so that a file off the format still lets every test run first.
./scripts/check-format.sh || status=1
exit $status
