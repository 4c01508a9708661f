#!/usr/bin/env bash
# ThreadSanitizer run of the daemons' and the remoting module's tests: the
# tsan preset (build-tsan) builds what they need and runs them. The daemons
# the tests start as children are built with it too; every race report, the
# children's included, is written below build-tsan/tsan-reports and fails the
# run. Arguments go to ctest (e.g. -R Watch).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${RAVELIN_JOBS:-$(nproc)}
reports=build-tsan/tsan-reports
start=$SECONDS

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
rm -rf "$reports" && mkdir -p "$reports"
status=0
ctest --preset tsan -j "$jobs" "$@" || status=$?

if compgen -G "$reports/*" >/dev/null; then
  echo "tsan: race reports (scripts/tsan.supp holds the suppressions, each with its reason):" >&2
  cat "$reports"/* >&2
  status=1
fi
echo "tsan: $((SECONDS - start)) s"
exit $status
