#!/usr/bin/env bash
# Checks the C and C++ sources of every folder that holds a .clang-format against it.
# With --fix it formats them in place instead. Exit status 1: some file is not formatted.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then mode=(-i); fi

command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/setup.sh)" >&2; exit 2; }

mapfile -t styled < <(git ls-files -- '*.clang-format' | xargs -r -n1 dirname | sort -u)
if [ ${#styled[@]} -eq 0 ]; then
  echo "No folder holds a .clang-format." >&2
  exit 2
fi
mapfile -t files < <(git ls-files -- "${styled[@]/%//}" | grep -E '\.(c|cc|cpp|h|hpp)$' | sort -u)

clang-format "${mode[@]}" "${files[@]}"
echo "Style checked: ${#files[@]} files in ${styled[*]}."
