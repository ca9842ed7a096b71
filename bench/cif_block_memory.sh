#!/usr/bin/env bash
# The peak memory and time of durnix-batch reading one large CIF data block (a long atom
# loop), plain and gzip-compressed: the readers keep only the items a record needs, so the
# peak stays a few MiB whatever the block's size.
#   bench/cif_block_memory.sh [durnix-batch] [MiB]
set -euo pipefail
program=${1:-build/release/src/batch/durnix-batch}
mib=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/block.cif" "$mib" <<'PY'
import sys
path, mib = sys.argv[1], int(sys.argv[2])
cell = ("_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 100\n_cell_angle_gamma 90\n_space_group_name_H-M_alt 'C 1 2/c 1'\n")
with open(path, "w") as f:
    f.write("data_big\n" + cell + "loop_\n_atom_site_label\n_atom_site_fract_x\n"
            "_atom_site_fract_y\n_atom_site_fract_z\n")
    chunk = "C1 0.1234(5) 0.5678(5) 0.9012(6)\n" * 32768
    written = 0
    while written < mib << 20:
        f.write(chunk)
        written += len(chunk)
PY
gzip -1 -c "$work/block.cif" > "$work/block.cif.gz"
echo "nproc $(nproc); $(uptime)"
for file in "$work/block.cif" "$work/block.cif.gz"; do
  /usr/bin/time -f "$(basename "$file") $(stat -c %s "$file") bytes: %M KiB peak, %e s" \
    taskset -c 0 "$program" --format csv --levels first --threads 1 --quiet "$file" > /dev/null
done
