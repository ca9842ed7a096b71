#!/usr/bin/env bash
# The package installs offline both ways: `pip install --no-build-isolation .` into a venv
# that sees the system's packages (no index, no network where a network namespace can be
# made), and `cmake --install` into a prefix's site directory. Each installed package then
# analyses a cell as the build tree's does.
#   install_test.sh SOURCE-DIR BUILD-DIR PYTHON SITE-DIR-UNDER-PREFIX
set -euo pipefail
source_dir=$1 build_dir=$2 python=$3 site=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check='import durnix, json, sys
a = durnix.analyse([11.432, 6.603, 10.259, 90, 111.88, 90], "C")
print(durnix.__file__, file=sys.stderr)
print(durnix.__version__, json.dumps(a.to_dict(), sort_keys=True))'
expected=$(PYTHONPATH="$build_dir/python" "$python" -c "$check")

# pip: from a copy of the source tree without its build folders.
mkdir "$work/tree"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/tree" -xf -
"$python" -m venv --system-site-packages "$work/v"
offline=()
if unshare -n true 2>/dev/null; then offline=(unshare -n); fi
(cd "$work/tree" && "${offline[@]}" "$work/v/bin/pip" install --no-build-isolation --no-index \
   --quiet . > "$work/pip.log" 2>&1) || { cat "$work/pip.log"; exit 1; }
got=$(cd "$work" && "$work/v/bin/python" -c "$check" 2> "$work/where")
grep -q "^$work/v/" "$work/where" || { echo "pip: imported from $(cat "$work/where")"; exit 1; }
[ "$got" = "$expected" ] || { echo "pip install: $got"; echo "build tree: $expected"; exit 1; }

# cmake --install: the package in the prefix's site directory.
cmake --install "$build_dir" --prefix "$work/prefix" > "$work/install.log"
got=$(cd "$work" && PYTHONPATH="$work/prefix/$site" "$python" -c "$check" 2> "$work/where")
grep -q "^$work/prefix/$site/durnix/" "$work/where" || {
  echo "cmake --install: imported from $(cat "$work/where")"; exit 1; }
[ "$got" = "$expected" ] || { echo "cmake --install: $got"; echo "build tree: $expected"; exit 1; }
for file in __init__.py __init__.pyi _analysis.py py.typed; do
  [ -f "$work/prefix/$site/durnix/$file" ] || { echo "cmake --install: no $file"; exit 1; }
done
echo "both installs analyse as the build tree does"
