#!/usr/bin/env bash
# Fails with the list of C++ files that clang-format would change.
cd "$(dirname "$0")/.."
# clang-format names each file it would change in its warnings ("FILE:LINE:COL:
# error: code should be clang-formatted"); many files a run saves its start-up.
# The project's own sources: tracked files, and new files outside any CMake
# build tree (a build folder of any name holds generated sources).
in_build_tree() {  # <path>: a folder above it holds a CMakeCache.txt
  local d=$1
  while [[ "$d" == */* ]]; do
    d=${d%/*}
    [ -f "$d/CMakeCache.txt" ] && return 0
  done
  return 1
}
own_files() {
  git ls-files -z '*.cpp' '*.h' '*.c'
  git ls-files -o --exclude-standard -z '*.cpp' '*.h' '*.c' |
    while IFS= read -r -d '' f; do
      in_build_tree "$f" || printf '%s\0' "$f"
    done
}
out=$(own_files | xargs -0 -r -P "$(nproc)" -n 40 clang-format --dry-run --Werror 2>&1)
status=$?
mapfile -t bad < <(sed -nE 's/^(.+):[0-9]+:[0-9]+: (warning|error): .*/\1/p' <<<"$out" | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted (run clang-format -i on them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "clang-format failed:"
  head -n 20 <<<"$out"
  exit 1
fi
echo "All C++ files are formatted."
