#!/usr/bin/env bash
# The whole scan job as a user waits for it: `kelphost scan` of an A4 colour
# page at 300 dpi (one process: the scanner library with its simulated
# scanner, the DIB, the bitmap file and the PNG) against `cp` of the bitmap
# file it wrote, in the same run. Five rounds, each path's median of wall and
# CPU (user + system) time, and the ratios. More than one kelphost may be
# given (for example a build before and after a change); each is measured in
# the same rounds. Usage: bench/scan_job_bench.sh [KELPHOST...]
# (default build/release/bin/kelphost); the sandbox and files go to $TMPDIR.
set -euo pipefail
cd "$(dirname "$0")/.."
hosts=("$@")
[ ${#hosts[@]} -eq 0 ] && hosts=(build/release/bin/kelphost)
work=$(mktemp -d "${TMPDIR:-/tmp}/scan-job-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rounds=5
# seconds: wall and CPU of one command, from /usr/bin/time's format
measure() { /usr/bin/time -f "%e %U %S" -o "$work/t" "$@" >/dev/null 2>&1 && awk '{print $1, $2 + $3}' "$work/t"; }
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for r in $(seq $rounds); do
  i=0
  for h in "${hosts[@]}"; do
    measure "$h" --sandbox "$work/sandbox$i" scan --dpi 300 --out "$work/scan$i.bmp" >>"$work/host$i"
    measure cp "$work/scan$i.bmp" "$work/copy.bmp" >>"$work/cp"
    i=$((i + 1))
  done
done
cpw=$(cut -d' ' -f1 "$work/cp" | median)
cpc=$(cut -d' ' -f2 "$work/cp" | median)
bytes=$(stat -c %s "$work/scan0.bmp")
echo "cp of the ${bytes}-byte bitmap file: wall ${cpw} s, CPU ${cpc} s"
i=0
for h in "${hosts[@]}"; do
  w=$(cut -d' ' -f1 "$work/host$i" | median)
  c=$(cut -d' ' -f2 "$work/host$i" | median)
  awk -v h="$h" -v w="$w" -v c="$c" -v cw="$cpw" -v cc="$cpc" -v b="$bytes" 'BEGIN {
    printf "ratio scan job A4 colour 300 dpi (%s): wall %.2f s (%.1f MB/s), CPU %.2f s; %.1fx cp by wall, %.1fx by CPU\n",
      h, w, b / 1e6 / w, c, (cw > 0 ? w / cw : 0), (cc > 0 ? c / cc : 0) }'
  i=$((i + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
