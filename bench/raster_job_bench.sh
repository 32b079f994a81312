#!/usr/bin/env bash
# The raster job as a user waits for it: `kelphost print` of the sample
# document in raster colour (one process: the rendering library, the
# graphics engine, the spool output library writing the stream, the host
# tool's summary of it) against Ghostscript's pwgraster device rendering the
# same pages (the sample drawn into a PDF by bench/script_pdf) at the same
# resolution, in the same rounds, interleaved. Five rounds; for each the
# wall and CPU (user + system) times and the peak resident size of both, and
# the medians, smallest and largest of the per-round ratios.
# Usage: bench/raster_job_bench.sh [KELPHOST...] (default
# build/release/bin/kelphost; more than one, e.g. a build before and after a
# change, are measured in the same rounds). Files go to $TMPDIR.
set -euo pipefail
cd "$(dirname "$0")/.."
hosts=("$@")
[ ${#hosts[@]} -eq 0 ] && hosts=(build/release/bin/kelphost)
pdfmaker=build/release/bench/script_pdf
command -v gs >/dev/null || { echo "gs: not installed (apt-get install ghostscript)"; exit 1; }
[ -x "$pdfmaker" ] || { echo "$pdfmaker: not built"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/raster-job-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
rounds=${ROUNDS:-5}
doc=models/SampleDocument.kps
# wall s, CPU s, peak KiB of one command
measure() { /usr/bin/time -f "%e %U %S %M" -o "$work/t" "$@" >/dev/null 2>&1 && awk '{print $1, $2 + $3, $4}' "$work/t"; }
i=0
for h in "${hosts[@]}"; do
  "$h" --sandbox "$work/sandbox$i" install "KELP Sample" >/dev/null
  i=$((i + 1))
done
# The page as the driver reports it: pixels and resolution.
dev=$("${hosts[0]}" --sandbox "$work/sandbox0" print "KELP Sample" "$doc" --set kdmImagePrint=1 \
  --out "$work/size.stream" | sed -n 's/^device: \([0-9]*\)x\([0-9]*\) pixels at \([0-9]*\) dpi.*/\1 \2 \3/p')
read -r width height dpi <<<"$dev"
rm -f "$work/size.stream"
"$pdfmaker" "$doc" "$work/sample.pdf" "$width" "$height" "$dpi"
echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "page ${width}x${height} pixels at ${dpi} dpi, 3 pages"
for r in $(seq "$rounds"); do
  measure gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pwgraster -r"$dpi" -o "$work/gs.pwg" "$work/sample.pdf" >>"$work/gs"
  i=0
  for h in "${hosts[@]}"; do
    measure "$h" --sandbox "$work/sandbox$i" print "KELP Sample" "$doc" --set kdmImagePrint=1 \
      --out "$work/raster$i.stream" >>"$work/host$i"
    rm -f "$work/raster$i.stream"
    i=$((i + 1))
  done
done
gsbytes=$(stat -c %s "$work/gs.pwg")
i=0
for h in "${hosts[@]}"; do
  python3 - "$h" "$work/host$i" "$work/gs" "$gsbytes" "$i" <<'PY'
import statistics, sys
host, ours, theirs, gsbytes, first = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] == "0"
rows = lambda f: [list(map(float, l.split())) for l in open(f) if l.strip()]
a, b = rows(ours), rows(theirs)
def span(v, fmt="%.2f"):
    return (fmt + " (" + fmt + "-" + fmt + ")") % (statistics.median(v), min(v), max(v))
if first:
    print("gs -sDEVICE=pwgraster (%s-byte output): wall %s s, CPU %s s, peak %d KiB"
          % (gsbytes, span([r[0] for r in b]), span([r[1] for r in b]), max(r[2] for r in b)))
rw = [x[0] / y[0] for x, y in zip(a, b)]
rc = [x[1] / y[1] for x, y in zip(a, b)]
peak = max(r[2] for r in a)
print("ratio raster job, 3-page sample in colour (%s): wall %s s, CPU %s s, peak %d KiB (goal under 262144: %s);"
      " %sx gs by wall, %sx by CPU over %d rounds (goal 2x: %s)"
      % (host, span([r[0] for r in a]), span([r[1] for r in a]), peak, "met" if peak < 262144 else "not met",
         span(rw), span(rc), len(rc), "met" if statistics.median(rc) <= 2 else "not met"))
PY
  i=$((i + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
