#!/usr/bin/env bash
# What the screening's uncertainties and comparison cost the batch program: the same generated
# cells as a table without s.u.s or space group (the plain analysis, with the screening that
# needs neither) and as a table with s.u.s on every value and a space-group column (the
# deviations' sigmas, the comparison, the margins), on one thread pinned to one core; and the
# same cells as one multi-block CIF with and without s.u.s (both with the space group, which a
# CIF needs for its centring); and, as the worst case, a table pair whose cells lie far off
# their lattices for their s.u.s, so that the comparison descends below every result the
# analysis has for most of them. Prints the per-cell times of each pair, measured interleaved in
# one run (the least processor time of REPEAT runs each), their ratio, and callgrind's instructions a cell
# (a run over CG_CELLS cells less one over none).
#
#   bench/screening_ratio.sh [BINARY] [CELLS] [REPEAT] [CG_CELLS]
#
# BINARY defaults to the release build (cmake --preset release && cmake --build --preset
# release); CELLS to 100000, REPEAT to 5, CG_CELLS to 5000 (0: no callgrind). FORMAT=jsonl
# (default csv) picks the output; CORE the core to pin to (default the last allowed one).
# The generated files are kept in $TMPDIR/durnix-screening-bench.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/release/src/batch/durnix-batch}
cells=${2:-100000}
repeat=${3:-5}
cgCells=${4:-5000}
format=${FORMAT:-csv}
[ -x "$binary" ] || { echo "no program at $binary (build the release preset)" >&2; exit 2; }
core=${CORE:-$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')}
work=${TMPDIR:-/tmp}/durnix-screening-bench
mkdir -p "$work"

# generate KIND COUNT: the cells on standard output; the same seed gives the same cells.
# KIND: plain (table: values and centring), su (table: values with s.u.s, centring and space
# group), cif-plain and cif-su (CIF blocks with the space group, without and with s.u.s); with
# the suffix -off the cells lie off their lattices by far more than their s.u.s. The cells lie
# near the 14 Bravais lattices, a fifth of them random triclinic; each value has an s.u. of 1
# to 9 in its last decimal (4 for lengths, 3 for angles) and deviates from its lattice's value
# by a normal deviate of that s.u., as measured cells do; with -off by up to 0.005 A and 0.03
# degrees instead, which no s.u. covers (every such cell breaks its lattice's constraints).
generate() {
  awk -v kind="$1" -v n="$2" 'BEGIN {
    srand(20261220);
    split("8 8 8 90 90 90 F Fm-3m|8 8 8 90 90 90 I Im-3m|8 8 8 90 90 90 P Pm-3m|" \
          "6 6 9 90 90 90 I I4/mmm|6 6 9 90 90 90 P P4/mmm|6 6 9 90 90 120 P P6/mmm|" \
          "6 6 15 90 90 120 R R-3m:H|5 7 9 90 90 90 P Pbca|5 7 9 90 90 90 C Cmcm|" \
          "5 7 9 90 90 90 I Immm|5 7 9 90 90 90 F Fmmm|5 7 9 90 104 90 P P121/c1|" \
          "5 7 9 90 104 90 C C12/c1|4 4.472 4.583 79.03 64.13 64.15 P P-1", shapes, "|");
    cif = kind ~ /^cif/; su = kind ~ /su/; off = kind ~ /off$/;
    if (!cif) print (su ? "id,a,b,c,alpha,beta,gamma,centring,space_group" \
                        : "id,a,b,c,alpha,beta,gamma,centring");
    for (i = 1; i <= n; i++) {
      split(shapes[1 + int(14 * rand())], s, " ");
      scale = 0.7 + 1.3 * rand();
      for (k = 1; k <= 6; k++) {
        e[k] = 1 + int(9 * rand());
        sigma = e[k] * (k <= 3 ? 0.0001 : 0.001);
        normal = sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand());
        deviation = off ? (k <= 3 ? 0.005 : 0.03) * (2 * rand() - 1) : sigma * normal;
        v[k] = (k <= 3 ? s[k] * scale : s[k]) + deviation;
      }
      if (rand() < 0.2) {
        for (k = 1; k <= 3; k++) v[k] = 3 + 27 * rand();
        for (k = 4; k <= 6; k++) v[k] = 70 + 40 * rand();
        s[7] = "P"; s[8] = "P-1";
      }
      for (k = 1; k <= 6; k++) {
        t[k] = sprintf(k <= 3 ? "%.4f" : "%.3f", v[k]);
        if (su) t[k] = t[k] "(" e[k] ")";
      }
      if (cif) {
        printf "data_cell%d\n_cell_length_a %s\n_cell_length_b %s\n_cell_length_c %s\n", i,
               t[1], t[2], t[3];
        printf "_cell_angle_alpha %s\n_cell_angle_beta %s\n_cell_angle_gamma %s\n", t[4], t[5],
               t[6];
        printf "_space_group_name_H-M_alt \047%s\047\n\n", s[8];
      } else {
        printf "cell%d,%s,%s,%s,%s,%s,%s,%s%s\n", i, t[1], t[2], t[3], t[4], t[5], t[6], s[7],
               su ? "," s[8] : "";
      }
    }
  }'
}
file() {  # file KIND COUNT: the path of the generated file, made once
  local path=$work/$1-$2.csv
  case $1 in cif*) path=$work/$1-$2.cif ;; esac
  [ -s "$path" ] || generate "$1" "$2" > "$path"
  echo "$path"
}
seconds() {  # seconds FILE: the processor time (user and system) of one run, in nanoseconds
  # Processor time rather than wall time: on a shared machine the pinned core may also run
  # other processes, which the wall time counts and the processor time does not.
  local log=$work/time.log
  /usr/bin/time -f "%U %S" -o "$log" taskset -c "$core" "$binary" --format "$format" --quiet \
    --threads 1 "$1" > /dev/null 2>&1 || true
  awk '{ printf "%.0f\n", ($1 + $2) * 1e9 }' "$log"
}

echo "durnix-batch --format $format --threads 1 pinned to core $core; $cells cells; nproc" \
  "$(nproc); load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
pair() {  # pair NAME PLAIN SU
  local plain su t
  plain=$(file "$2" "$cells")
  su=$(file "$3" "$cells")
  local p=999999999999999 q=999999999999999
  for ((r = 0; r < repeat; r++)); do
    t=$(seconds "$plain")
    if (( t < p )); then p=$t; fi
    t=$(seconds "$su")
    if (( t < q )); then q=$t; fi
  done
  awk -v name="$1" -v p="$p" -v q="$q" -v n="$cells" 'BEGIN {
    printf "%-6s without s.u.s %7.2f us a cell, with %7.2f us a cell: %.3f x\n", name,
           p / n / 1000, q / n / 1000, q / p }'
  if (( cgCells > 0 )); then
    local none
    none=$(file "$2" 0)
    local ip iq i0 i0s
    ip=$(instructions "$(file "$2" "$cgCells")")
    iq=$(instructions "$(file "$3" "$cgCells")")
    i0=$(instructions "$none")
    i0s=$(instructions "$(file "$3" 0)")
    awk -v name="$1" -v p="$ip" -v q="$iq" -v z="$i0" -v zs="$i0s" -v n="$cgCells" 'BEGIN {
      printf "%-6s callgrind over %d cells: without s.u.s %.0f instructions a cell, with %.0f: %.3f x\n",
             name, n, (p - z) / n, (q - zs) / n, (q - zs) / (p - z) }'
  fi
}
instructions() {  # instructions FILE: callgrind's total for a run on it
  # A file without cells ends with status 1; the count is there all the same.
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" --format "$format" --quiet \
    --threads 1 "$1" > /dev/null 2> "$work/callgrind.log" || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind.log"
}
pair table plain su
pair off plain-off su-off
pair cif cif-plain cif-su
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
