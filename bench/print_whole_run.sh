#!/bin/bash
# The whole-run figures of print, each side by side with a plain copy of the
# same bytes, in one run:
#   bench/print_whole_run.sh build/bin/print FILE [RUNS]
# 1. FILE to a capture file (PRN), against cat of the same output bytes
#    appended to the same kind of file: the best wall time of RUNS each.
# 2. write calls per MB of output (strace -c).
# 3. the raw spooler path against lp -o raw, on a raw queue of a private
#    spooler (a scheduler of its own in a temporary folder, its queue stopped
#    so that only the taking of the job is timed): the best of RUNS, each
#    until the spooler has accepted the job. Needs cupsd, lpadmin, lp.
# 4. peak memory (/usr/bin/time -v) for the first 5 MB of FILE and for FILE,
#    to the capture file and to the raw queue.
set -eu

. "$(dirname "$0")/private_spooler.sh"
program=$(realpath "$1")
file=$(realpath "$2")
runs=${3:-7}
work=$(mktemp -d)
scheduler=
finish() {
  if [ -n "$scheduler" ]; then kill "$scheduler" 2>/dev/null || true; wait "$scheduler" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT INT TERM

# The best wall time, in seconds, of `runs` runs of the command; `before`
# runs untimed ahead of each.
best() {
  local before=$1 best_time=1e9 time_taken i
  shift
  for ((i = 0; i < runs; i++)); do
    eval "$before"
    time_taken=$({ TIMEFORMAT=%R; time "$@" >/dev/null; } 2>&1)
    best_time=$(awk -v a="$time_taken" -v b="$best_time" 'BEGIN {print (a < b ? a : b)}')
  done
  echo "$best_time"
}
print_to_capture() { PRN=capture.prn "$program" "$file"; }
copy_to_capture() { cat reference.prn >>copy.prn; }
print_to_queue() { LPDEST=raw "$program" "$file"; }
lp_to_queue() { lp -d raw -o raw "$file"; }
print_to_driver_queue() { LPDEST=text "$program" "$file"; }

cd "$work"
head -c 5000000 "$file" >small.txt
: >reference.prn
PRN=reference.prn "$program" "$file" >/dev/null
size=$(stat -c %s reference.prn)
megabytes=$(echo "$size" | awk '{printf "%.1f", $1 / 1e6}')
echo "output: $megabytes MB from $(stat -c %s "$file") bytes of input"

print_time=$(best ': >capture.prn' print_to_capture)
cmp -s capture.prn reference.prn || { echo "the capture differs from the reference" >&2; exit 1; }
cat_time=$(best ': >copy.prn' copy_to_capture)
echo "to a capture file: print $print_time s, cat $cat_time s ($(echo "$print_time $cat_time" | awk '{printf "%.2f", $1 / $2}') times)"

if command -v strace >/dev/null; then
  : >capture.prn
  writes=$(PRN=capture.prn strace -f -c -e trace=write -o strace.txt "$program" "$file" >/dev/null &&
    awk '$NF == "write" {print $(NF - 1)}' strace.txt)
  : >copy.prn
  strace -f -c -e trace=write -o strace.txt cat reference.prn >>copy.prn
  cat_writes=$(awk '$NF == "write" {print $(NF - 1)}' strace.txt)
  echo "write calls per MB: print $(echo "$writes $size" | awk '{printf "%.1f", $1 / ($2 / 1e6)}'), cat $(echo "$cat_writes $size" | awk '{printf "%.1f", $1 / ($2 / 1e6)}')"
fi

# Only a build that knows the spooler names LPDEST in its help.
if { command -v cupsd >/dev/null || [ -x /usr/sbin/cupsd ]; } && "$program" --help | grep -q LPDEST; then
  start_private_spooler
  lpadmin -p raw -E -v socket://127.0.0.1:9 2>/dev/null
  cupsdisable raw
  spooler_print=$(best 'cancel -a' print_to_queue)
  spooler_lp=$(best 'cancel -a' lp_to_queue)
  echo "raw queue, until accepted: print $spooler_print s, lp -o raw $spooler_lp s"
  # A queue that renders the text takes the job the same way; the rendering
  # comes later.
  if lpadmin -p text -E -v socket://127.0.0.1:9 -m drv:///sample.drv/generic.ppd 2>/dev/null; then
    cupsdisable text
    echo "queue with a driver, until accepted: print $(best 'cancel -a' print_to_driver_queue) s"
  fi
  if command -v strace >/dev/null; then
    cancel -a
    LPDEST=raw strace -f -c -e trace=write,sendto,sendmsg -o strace.txt "$program" "$file" >/dev/null
    echo "calls to the spooler per MB: $(awk -v size="$size" '$NF ~ /^(write|sendto|sendmsg)$/ {n += $(NF - 1)} END {printf "%.1f", n / (size / 1e6)}' strace.txt)"
  fi
  if [ -x /usr/bin/time ]; then
    for input in small.txt "$file"; do
      cancel -a
      LPDEST=raw /usr/bin/time -v "$program" "$input" 2>time.txt >/dev/null
      echo "peak memory on the raw queue, $(stat -c %s "$input") bytes: $(awk -F': ' '/Maximum resident/ {print $2}' time.txt) KB"
    done
  fi
  cancel -a
fi

if [ -x /usr/bin/time ]; then
  for input in small.txt "$file"; do
    : >capture.prn
    PRN=capture.prn /usr/bin/time -v "$program" "$input" 2>time.txt >/dev/null
    echo "peak memory, $(stat -c %s "$input") bytes: $(awk -F': ' '/Maximum resident/ {print $2}' time.txt) KB"
  done
fi
