#!/usr/bin/env bash
# The layers point one way: a file of a layer includes only headers of its own layer, of the
# layers below it and of the standard and field libraries. Prints each breach and fails.
#   analysis core: src/analysis src/geometry src/symmetry src/tables, state/types.h, state/numbers.h
#   console:       src/console (may include the core's value types)
#   console program: src/driver src/frontend src/report src/state/program_state.h, src/main.cpp
#   batch program: src/batch (core, and the number pictures of the console layer)
set -u
src=${1:-$(dirname "$0")/../src}
cd "$src" || exit 2
core_dirs="analysis geometry symmetry tables"
core_allowed='^(analysis|geometry|symmetry|tables)/|^state/(types|numbers)\.h$'
console_allowed="$core_allowed|^console/"
batch_allowed="$core_allowed|^batch/|^console/number_format\.h$"
status=0
check() {  # check FILE ALLOWED-REGEX LAYER
  local file=$1 allowed=$2 layer=$3
  while IFS= read -r header; do
    if ! grep -Eq "$allowed" <<<"$header"; then
      echo "layer check: $file ($layer) includes \"$header\", a header of a higher layer" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  if [ "$layer" != console ] && grep -Eq '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(ncurses|curses|termios|signal|csignal)' "$file"; then
    echo "layer check: $file ($layer) includes a terminal or signal header" >&2
    status=1
  fi
}
for dir in $core_dirs; do
  [ -d "$dir" ] || continue
  while IFS= read -r f; do check "$f" "$core_allowed" core; done < <(find "$dir" -name '*.h' -o -name '*.cpp')
done
for f in state/types.h state/numbers.h; do [ -f "$f" ] && check "$f" "$core_allowed" core; done
if [ -d console ]; then
  while IFS= read -r f; do check "$f" "$console_allowed" console; done < <(find console -name '*.h' -o -name '*.cpp')
fi
if [ -d batch ]; then
  while IFS= read -r f; do check "$f" "$batch_allowed" batch; done < <(find batch -name '*.h' -o -name '*.cpp')
fi
exit $status
