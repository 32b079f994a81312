#!/usr/bin/env bash
# Whether a change to the scan road keeps every scanned bitmap as it was: two
# builds of `kelphost` scan the same pages and their bitmap files are compared
# byte for byte. The pages: every mode, three areas and 150 and 300 dpi over
# both command sets (60 scans), A4 at 600 dpi in colour, text and grey, and
# A3 colour at 1,200 dpi (with each build's peak memory, `/usr/bin/time -f
# %M`). Prints one line per page that differs and a summary; exits 1 when any
# differs or a scan fails.
# Usage: bench/scan_identity.sh KELPHOST_BEFORE KELPHOST_AFTER
# (the sandboxes and files go to $TMPDIR; the A3 page takes 2 x 815 MB there).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 KELPHOST_BEFORE KELPHOST_AFTER" >&2; exit 2; }
before=$1 after=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/scan-identity.XXXXXX")
trap 'rm -rf "$work"' EXIT
pages=()
for vendor in "" "--vendor"; do
  for mode in Text Halftone Gray EightColour Colour; do
    for area in A4 A5 "50x60+10+20"; do
      for dpi in 150 300; do pages+=("--mode $mode --area $area --dpi $dpi $vendor"); done
    done
  done
done
for mode in Colour Text Gray; do pages+=("--mode $mode --area A4 --dpi 600"); done
pages+=("--mode Colour --area A3 --dpi 1200")
same=0 differ=0 failed=0
for page in "${pages[@]}"; do
  ok=1
  for side in before after; do
    host=$before
    [ "$side" = after ] && host=$after
    # shellcheck disable=SC2086
    if ! /usr/bin/time -f %M -o "$work/$side.peak" "$host" --sandbox "$work/sandbox-$side" scan $page \
      --out "$work/$side.bmp" >/dev/null 2>"$work/$side.err"; then
      echo "failed ($side): $page: $(head -1 "$work/$side.err")"
      ok=0
    fi
  done
  if [ $ok = 0 ]; then
    failed=$((failed + 1))
  elif cmp -s "$work/before.bmp" "$work/after.bmp"; then
    same=$((same + 1))
  else
    echo "differs: $page"
    differ=$((differ + 1))
  fi
  case "$page" in *1200*) echo "peak memory, $page: before $(cat "$work/before.peak") KiB, after $(cat "$work/after.peak") KiB" ;; esac
  rm -f "$work/before.bmp" "$work/after.bmp"
done
echo "scanned bitmaps: $same byte-identical, $differ differ, $failed failed, of ${#pages[@]}"
[ $differ = 0 ] && [ $failed = 0 ]
