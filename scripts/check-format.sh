#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format (.clang-format)
# makes of it; `clang-format -i FILE` fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tests/*.c' 'fuzz/*.cpp' 'fuzz/*.h' 'bench/*.cpp')
if clang-format --dry-run --Werror $files; then
  echo "check-format: every source is formatted"
else
  echo "check-format: run clang-format -i on the files above"; exit 1
fi
