#!/usr/bin/env bash
# The layers point one way: a file of a layer includes only headers of its own layer, of the
# layers below it and of the standard and field libraries. Prints each breach and fails.
#   core:            src/analysis src/geometry src/symmetry src/tables, state/types.h, state/numbers.h
#   pictures:        src/pictures (the number pictures; the core's rounding helper)
#   screening:       src/screening (core)
#   formats:         src/formats (core, screening, pictures)
#   console:         src/console (core value types, pictures)
#   console program: src/driver src/frontend src/report, state/program_state.h, src/main.cpp
#                    (core, pictures, formats, console)
#   batch program:   src/batch (core, screening, pictures, formats)
#   Python package:  src/python (core, screening, pictures, formats)
#   web page:        src/web (core, screening, pictures, formats)
set -u
src=${1:-$(dirname "$0")/../src}
cd "$src" || exit 2
core='^(analysis|geometry|symmetry|tables)/|^state/(types|numbers)\.h$'
pictures='^pictures/|^state/numbers\.h$'
screening="$core|^screening/"
formats="$screening|$pictures|^formats/"
console="$core|$pictures|^console/"
program="$core|$pictures|^formats/|^console/|^(driver|frontend|report)/|^state/program_state\.h$"
front="$formats"
status=0
check() {  # check FILE ALLOWED-REGEX LAYER
  local file=$1 allowed=$2 layer=$3
  while IFS= read -r header; do
    if ! grep -Eq "$allowed" <<<"$header"; then
      echo "layer check: $file ($layer) includes \"$header\", a header of a higher layer" >&2
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  # The batch program catches its own signals through <csignal>; only the console layer may
  # include the terminal headers and <signal.h>.
  local banned='ncurses|curses|termios|signal|csignal'
  [ "$layer" = "batch program" ] && banned='ncurses|curses|termios|signal\.h'
  if [ "$layer" != console ] && grep -Eq "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($banned)" "$file"; then
    echo "layer check: $file ($layer) includes a terminal or signal header" >&2
    status=1
  fi
}
layer() {  # layer NAME ALLOWED-REGEX FOLDER...
  local name=$1 allowed=$2
  shift 2
  for dir in "$@"; do
    [ -d "$dir" ] || continue
    while IFS= read -r f; do check "$f" "$allowed" "$name"; done < <(find "$dir" -name '*.h' -o -name '*.cpp')
  done
}
layer core "$core" analysis geometry symmetry tables
# Inside the core the folders point one way too: state <- tables <- geometry <- symmetry <- analysis.
layer "core tables" '^tables/|^state/(types|numbers)\.h$' tables
layer "core geometry" '^(geometry|tables)/|^state/(types|numbers)\.h$' geometry
layer "core symmetry" '^(symmetry|geometry|tables)/|^state/(types|numbers)\.h$' symmetry
for f in state/types.h state/numbers.h; do [ -f "$f" ] && check "$f" '^state/(types|numbers)\.h$' "core state"; done
for f in state/types.h state/numbers.h; do [ -f "$f" ] && check "$f" "$core" core; done
layer pictures "$pictures" pictures
layer screening "$screening" screening
layer formats "$formats" formats
layer console "$console" console
layer "console program" "$program" driver frontend report
for f in state/program_state.h main.cpp; do [ -f "$f" ] && check "$f" "$program" "console program"; done
layer "batch program" "$front|^batch/" batch
layer "Python package" "$front|^python/" python
layer "web page" "$front|^web/" web
exit $status
