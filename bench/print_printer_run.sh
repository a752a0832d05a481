#!/bin/bash
# What reaches a PostScript printer, and how soon, for each FILE: the bytes
# a sheet and the wall time until the printer has the whole job, through a
# private spooler (a scheduler of its own in a temporary folder) and its
# generic PostScript driver, the printer a socket on 127.0.0.1 that keeps
# each job. Side by side: the spooler's own text path (lp FILE), print, and
# with -w, the Windows build's print.exe under wine (its PostScript driver
# prints to the same queue).
#   bench/print_printer_run.sh [-w PRINT.EXE WINE-RUN] PROGRAM FILE...
# "beyond the prolog" leaves out what a job of one line has: the driver's
# prolog and the fonts. Needs cupsd, lpadmin, lp, python3, and wine for -w.
set -eu

windows=
wine_run=
if [ "${1:-}" = -w ]; then
  windows=$(realpath "$2")
  wine_run=$(realpath "$3")
  shift 3
fi
[ $# -ge 2 ] || {
  echo "usage: $0 [-w PRINT.EXE WINE-RUN] PROGRAM FILE..." >&2
  exit 2
}
program=$(realpath "$1")
shift
files=()
for file in "$@"; do files+=("$(realpath "$file")"); done
. "$(dirname "$0")/private_spooler.sh"

work=$(mktemp -d)
scheduler=
listener=
finish() {
  for process in "$scheduler" "$listener"; do
    if [ -n "$process" ]; then kill "$process" 2>/dev/null || true; wait "$process" 2>/dev/null || true; fi
  done
  [ -z "$wine_run" ] || "$wine_run" --stop-server
  rm -rf "$work"
}
trap finish EXIT INT TERM

cd "$work"
mkdir jobs
# The printer: each connection's bytes a file, jobs/N once it is whole.
python3 - jobs port <<'PRINTER' &
import os, socket, sys
folder, port = sys.argv[1], sys.argv[2]
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(8)
with open(port + ".part", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(port + ".part", port)
count = 0
while True:
    connection, _ = server.accept()
    count += 1
    part = os.path.join(folder, "%d.part" % count)
    with open(part, "wb") as f:
        while True:
            block = connection.recv(1 << 16)
            if not block:
                break
            f.write(block)
    connection.close()
    os.rename(part, os.path.join(folder, str(count)))
PRINTER
listener=$!
start_private_spooler
until [ -s port ]; do sleep 0.05; done
lpadmin -p postscript -E -v "socket://127.0.0.1:$(cat port)" -m drv:///sample.drv/generic.ppd \
  -o PageSize=${PAGE_SIZE:-Letter} 2>/dev/null
[ -z "$wine_run" ] || "$wine_run" --start-server

jobs_done=0
# Runs the command (the job's file in the current folder as its last
# argument) and waits for the printer to have the job; sets `bytes`,
# `sheets` and `seconds`.
job() {
  local start
  start=$(date +%s.%N)
  "$@" >/dev/null
  jobs_done=$((jobs_done + 1))
  until [ -e "jobs/$jobs_done" ]; do sleep 0.02; done
  seconds=$(echo "$start $(date +%s.%N)" | awk '{printf "%.2f", $2 - $1}')
  bytes=$(stat -c %s "jobs/$jobs_done")
  sheets=$(awk '/^%%Pages: [0-9]/ {pages = $2} END {print pages + 0}' "jobs/$jobs_done")
}
text_path() { lp -d postscript "$1"; }
linux_print() { LPDEST=postscript "$program" "$1"; }
windows_print() { LC_ALL=C.UTF-8 LPDEST=postscript "$wine_run" "$windows" "$1"; }

printf 'one line\n' >one.txt
ways=(text_path linux_print)
[ -z "$windows" ] || ways+=(windows_print)
declare -A prolog
for way in "${ways[@]}"; do
  job "$way" one.txt
  prolog[$way]=$bytes
done
for file in "${files[@]}"; do
  cp "$file" job.txt
  echo "$(basename "$file") ($(stat -c %s "$file") bytes):"
  for way in "${ways[@]}"; do
    job "$way" job.txt
    echo "  $way: $sheets sheets, $bytes bytes, $(awk -v b="$bytes" -v s="$sheets" -v p="${prolog[$way]}" \
      'BEGIN {printf "%.1f KB a sheet, %.1f KB beyond the prolog", b / s / 1000, (b - p) / s / 1000}'), $seconds s to the printer"
  done
done
