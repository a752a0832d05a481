#!/bin/bash
# The drawn-sheet figures of one or more builds of print, side by side in
# one run, on a private spooler's generic PDF queue (a scheduler of its own
# in a temporary folder, the queue stopped so that only the drawing and the
# taking of the job are timed):
#   bench/print_drawn_run.sh [-k FOLDER] [-r RUNS] PROGRAM... -- FILE...
# For each FILE and PROGRAM: the best wall time of RUNS (5) until the spooler
# has accepted the job, the PDF's sheets and bytes a sheet, and peak memory
# (/usr/bin/time -v). -k keeps each PDF in FOLDER (NAME.PROGRAM-NUMBER.pdf).
# Needs cupsd, lpadmin, cups-filters' generic PDF driver and pdfinfo.
set -eu

keep=
runs=5
while [ $# -gt 0 ]; do
  case "$1" in
    -k) keep=$(realpath "$2"); shift 2 ;;
    -r) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
programs=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do programs+=("$(realpath "$1")"); shift; done
[ $# -gt 0 ] && shift
files=()
for file in "$@"; do files+=("$(realpath "$file")"); done
[ ${#programs[@]} -gt 0 ] && [ ${#files[@]} -gt 0 ] || {
  echo "usage: $0 [-k FOLDER] [-r RUNS] PROGRAM... -- FILE..." >&2
  exit 2
}
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
. "$(dirname "$0")/private_spooler.sh"

work=$(mktemp -d)
scheduler=
finish() {
  if [ -n "$scheduler" ]; then kill "$scheduler" 2>/dev/null || true; wait "$scheduler" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT INT TERM

cd "$work"
start_private_spooler "PreserveJobFiles Yes"
lpadmin -p pdf -E -v socket://127.0.0.1:9 -P "$ppd" -o PageSize=${PAGE_SIZE:-Letter} 2>/dev/null
cupsdisable pdf

# The newest job's document, as the spooler was handed it.
newest_document() { ls -t spool/d* | head -n 1; }

for file in "${files[@]}"; do
  echo "$(basename "$file") ($(stat -c %s "$file") bytes):"
  number=0
  for program in "${programs[@]}"; do
    number=$((number + 1))
    best=1e9
    for ((i = 0; i < runs; i++)); do
      cancel -a
      taken=$({ TIMEFORMAT=%R; time LPDEST=pdf "$program" "$file" >/dev/null; } 2>&1)
      best=$(awk -v a="$taken" -v b="$best" 'BEGIN {print (a < b ? a : b)}')
    done
    document=$(newest_document)
    sheets=$(pdfinfo "$document" | awk '/^Pages:/ {print $2}')
    bytes=$(stat -c %s "$document")
    [ -z "$keep" ] || cp "$document" "$keep/$(basename "$file").$number.pdf"
    cancel -a
    LPDEST=pdf /usr/bin/time -v "$program" "$file" 2>time.txt >/dev/null
    memory=$(awk -F': ' '/Maximum resident/ {print $2}' time.txt)
    echo "  $program: $best s, $sheets sheets, $(awk -v b="$bytes" -v s="$sheets" 'BEGIN {printf "%.2f", b / s / 1000}') KB a sheet, peak $memory KB"
  done
done
cancel -a
