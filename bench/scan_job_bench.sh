#!/usr/bin/env bash
# The whole scan job as a user waits for it: `kelphost scan` of an A4 page,
# text (1 bit) and colour, at 300 and 600 dpi (one process: the scanner
# library with its simulated scanner, the DIB and the bitmap file)
# against `cp` of the bitmap file it wrote, in the same rounds. Five rounds;
# each path's median of wall and CPU (user + system) time, and the median,
# smallest and largest of the per-round ratios. More than one kelphost may be
# given (for example a build before and after a change); each is measured in
# the same rounds. Usage: bench/scan_job_bench.sh [KELPHOST...]
# (default build/release/bin/kelphost); the sandbox and files go to $TMPDIR.
set -euo pipefail
cd "$(dirname "$0")/.."
hosts=("$@")
[ ${#hosts[@]} -eq 0 ] && hosts=(build/release/bin/kelphost)
work=$(mktemp -d "${TMPDIR:-/tmp}/scan-job-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rounds=${ROUNDS:-5}
# seconds: wall and CPU of one command, from /usr/bin/time's format
measure() { /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$@" >/dev/null 2>&1 && awk '{print $1, $2 + $3, $4}' "$work/t"; }
echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
jobs=("Text 300" "Text 600" "Colour 300" "Colour 600")
for r in $(seq "$rounds"); do
  for job in "${jobs[@]}"; do
    read -r mode dpi <<<"$job"
    i=0
    for h in "${hosts[@]}"; do
      measure "$h" --sandbox "$work/sandbox$i" scan --mode "$mode" --dpi "$dpi" --out "$work/scan.bmp" \
        >>"$work/host$i-$mode-$dpi"
      measure cp "$work/scan.bmp" "$work/copy.bmp" >>"$work/cp$i-$mode-$dpi"
      stat -c %s "$work/scan.bmp" >"$work/bytes-$mode-$dpi"
      rm -f "$work/scan.bmp" "$work/scan.png" "$work/copy.bmp"
      i=$((i + 1))
    done
  done
done
for job in "${jobs[@]}"; do
  read -r mode dpi <<<"$job"
  i=0
  for h in "${hosts[@]}"; do
    python3 - "$h" "$mode" "$dpi" "$(cat "$work/bytes-$mode-$dpi")" "$work/host$i-$mode-$dpi" "$work/cp$i-$mode-$dpi" <<'PY'
import statistics, sys
host, mode, dpi, size, ours, cp = sys.argv[1:7]
rows = lambda f: [list(map(float, l.split())) for l in open(f) if l.strip()]
a, b = rows(ours), rows(cp)
span = lambda v: "%.2f (%.2f-%.2f)" % (statistics.median(v), min(v), max(v))
# /usr/bin/time counts in 10 ms steps: a cp of 0.00 s counts as 0.01 s.
rw = [x[0] / max(y[0], 0.01) for x, y in zip(a, b)]
rc = [x[1] / max(y[1], 0.01) for x, y in zip(a, b)]
goal = 10 if mode == "Text" else 8
print("ratio scan job A4 %s %s dpi (%s): %s-byte bitmap, wall %s s (%.1f MB/s), CPU %s s, peak %d KiB;"
      " cp wall %s s, CPU %s s; %sx cp by wall, %sx by CPU over %d rounds (goal %dx: %s)"
      % (mode, dpi, host, size, span([r[0] for r in a]), int(size) / 1e6 / statistics.median([r[0] for r in a]),
         span([r[1] for r in a]), max(r[2] for r in a), span([r[0] for r in b]), span([r[1] for r in b]),
         span(rw), span(rc), len(rc), goal, "met" if statistics.median(rw) <= goal else "not met"))
PY
    i=$((i + 1))
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
