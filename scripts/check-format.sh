#!/usr/bin/env bash
# Checks the C++ sources against the committed .clang-format with clang-format 14
# (another version formats some constructs differently). Lists every file that
# differs and fails; --fix formats them in place instead.
#   scripts/check-format.sh                   every tracked .cpp/.h
#   scripts/check-format.sh --changed [base]  only those changed since base (default main)
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format: $clang_format not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

fix=0
changed=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fix) fix=1 ;;
    --changed)
      changed=main
      if [ $# -gt 1 ] && [[ "$2" != --* ]]; then changed=$2; shift; fi ;;
    *) echo "usage: $0 [--fix] [--changed [base]]" >&2; exit 2 ;;
  esac
  shift
done

patterns=('*.cpp' '*.h')
# A failing git stops the script here rather than leaving nothing to check.
if [ -n "$changed" ]; then
  # Committed since the merge base, staged, unstaged and untracked alike.
  base=$(git merge-base "$changed" HEAD)
  list=$(git diff --name-only --diff-filter=d "$base" -- "${patterns[@]}")
  list+=$'\n'$(git ls-files --others --exclude-standard -- "${patterns[@]}")
else
  list=$(git ls-files -- "${patterns[@]}")
fi
mapfile -t files < <(sed '/^$/d' <<<"$list" | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no files to check"
  exit 0
fi

if [ $fix -eq 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" -i
  exit 0
fi

# --dry-run --Werror warns at every place that differs and fails; only the file names are shown.
status=0
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" --dry-run --Werror 2>&1) || status=$?
if [ $status -ne 0 ]; then
  off=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
  if [ -z "$off" ]; then
    echo "check-format: $clang_format failed:" >&2
    echo "$report" >&2
  else
    echo "check-format: these files differ from .clang-format ($clang_format -i FILE, or $0 --fix):" >&2
    echo "$off" | sed 's/^/  /' >&2
  fi
  exit 1
fi
echo "check-format: ${#files[@]} files match .clang-format"
