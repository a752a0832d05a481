# Sourced by the whole-run scripts: a print scheduler of their own in the
# folder `work` names (the current folder), on a socket there, never the
# machine's. `start_private_spooler [LINE...]` starts it, the LINEs added to
# its configuration, and waits until it answers; `scheduler` is its process,
# for the script's own clean-up to stop.

start_private_spooler() {
  PATH=$PATH:/usr/sbin
  mkdir spool tmp state cache log
  chmod 711 "$work"
  chmod 1777 tmp cache
  {
    echo "Listen $work/spooler.sock"
    echo "Browsing Off"
    echo "WebInterface No"
    echo "LogLevel warn"
    for line in "$@"; do echo "$line"; done
    printf '<Location />\n  Order allow,deny\n  Allow all\n</Location>\n'
  } >cupsd.conf
  cat >cups-files.conf <<CONF
ServerRoot $work
RequestRoot $work/spool
TempDir $work/tmp
StateDir $work/state
CacheDir $work/cache
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
Printcap $work/printcap
SystemGroup $(id -gn)
CONF
  cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" &
  scheduler=$!
  export CUPS_SERVER="$work/spooler.sock" HOME="$work" CUPS_SERVERROOT="$work"
  unset LPDEST PRINTER PRN
  local i=0
  until lpstat -r >/dev/null 2>&1; do
    i=$((i + 1))
    [ "$i" -lt 200 ] || { echo "the private spooler did not start" >&2; exit 1; }
    sleep 0.05
  done
}
