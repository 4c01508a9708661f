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
  # Every report is in the files; the summary names those whose race is in
  # our own sources, the ones to read first.
  total=$(cat "$reports"/* | grep -c '^WARNING: ThreadSanitizer' || true)
  echo "tsan: $total reports in $reports (scripts/tsan.supp holds the suppressions, each with its reason)" >&2
  cat "$reports"/* | grep '^SUMMARY: ThreadSanitizer: .* \.\./\(src\|server\|tests\|testing\)/' |
    sed 's/^SUMMARY: ThreadSanitizer: //' | sort | uniq -c | sort -rn >&2 || true
  status=1
fi
echo "tsan: $((SECONDS - start)) s"
exit $status
