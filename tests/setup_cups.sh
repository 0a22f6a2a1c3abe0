#!/usr/bin/env bash
# A private CUPS scheduler for the print tests, with two cups-pdf queues, CorvanaPDF (its default
# printer) and CorvanaDraft. Its configuration, socket, spool, logs and the PDF files the queues
# write all live in one folder of the caller's; the machine's printers, its default printer, its
# scheduler and its folders are left as they are.
#
#   setup_cups.sh run DIR
#
# fills DIR (which must exist and be empty) and runs the scheduler in the foreground until it is
# sent SIGTERM or its parent process ends. Clients reach it with CUPS_SERVER=DIR/cups.sock and
# CUPS_SERVERROOT=DIR/client; the queues write their files into DIR/pdf. Needs root, as the
# scheduler and the cups-pdf backend do. When it cannot run here it says why on stderr and exits
# with status 77.
#
# cups-pdf reads its settings from a fixed place, /etc/cups/cups-pdf-NAME.conf for the device
# cups-pdf:/NAME. So that nothing is written there, the scheduler runs in a mount namespace of its
# own in which DIR/etc stands in for /etc/cups: the scheduler, the filters and the backend see the
# test's configuration, everything else on the machine keeps seeing its own.
set -euo pipefail

unusable() {
  echo "setup_cups.sh: $*" >&2
  exit 77
}

[ "${1:-}" = run ] && [ -n "${2:-}" ] || { echo "usage: $0 run DIR" >&2; exit 2; }
dir=$(cd "$2" && pwd)

[ "$(id -u)" -eq 0 ] || unusable "needs root (the scheduler and the cups-pdf backend run as root)"
command -v cupsd >/dev/null || unusable "CUPS is not installed (no cupsd; package cups)"
backend=/usr/lib/cups/backend/cups-pdf
[ -x "$backend" ] || unusable "cups-pdf is not installed (no $backend; package printer-driver-cups-pdf)"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -r "$ppd" ] || unusable "the cups-pdf driver is missing ($ppd)"
command -v unshare >/dev/null || unusable "unshare (util-linux) is missing"
unshare --mount --propagation private true 2>/dev/null \
  || unusable "cannot make a private mount namespace here (unshare --mount failed)"
[ -z "$(ls -A "$dir")" ] || unusable "$dir is not empty"

# The filters run as the scheduler's user lp and must reach the spool and the drivers; nothing
# here is writable by others.
chmod 0755 "$dir"
mkdir -p "$dir"/{etc/ppd,client,spool/tmp,run,cache,log,pdf,cups-pdf-spool,gs-tmp}
chmod 0755 "$dir"/etc "$dir"/etc/ppd "$dir"/client

cat >"$dir/etc/cups-files.conf" <<CONF
SystemGroup root
User lp
Group lp
ServerRoot /etc/cups
RequestRoot $dir/spool
TempDir $dir/spool/tmp
StateDir $dir/run
CacheDir $dir/cache
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/run/printcap
FileDevice No
CONF

cat >"$dir/etc/cupsd.conf" <<CONF
LogLevel warn
Listen $dir/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
DefaultPolicy tests
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy tests>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

# Ghostscript, CUPS's usual way from PDF to PostScript for cups-pdf, loses what the text says:
# the PDF that comes out shows the letters but reads back as symbols. Cairo keeps it.
queue() {
  local tag=$1 name=$2
  cat <<CONF
<$tag $name>
Info $name
DeviceURI cups-pdf:/corvana
State Idle
Accepting Yes
Shared No
JobSheets none none
ErrorPolicy abort-job
Option pdftops-renderer pdftocairo
</$tag>
CONF
  cp "$ppd" "$dir/etc/ppd/$name.ppd"
  chmod 0644 "$dir/etc/ppd/$name.ppd"
}
{
  queue DefaultPrinter CorvanaPDF
  queue Printer CorvanaDraft
} >"$dir/etc/printers.conf"
chmod 0600 "$dir/etc/printers.conf"

# Every job, whoever sends it, lands in one folder, named after the job's title.
cat >"$dir/etc/cups-pdf-corvana.conf" <<CONF
Out $dir/pdf
AnonDirName $dir/pdf
Spool $dir/cups-pdf-spool
GSTmp $dir/gs-tmp
Log $dir/log
UserUMask 0022
CONF

# For the clients: no lpoptions of the machine's or the user's choose another default.
: >"$dir/client/client.conf"

# setpriv: the scheduler ends with the test that started it, however the test ends.
exec setpriv --pdeathsig TERM -- unshare --mount --propagation private -- /bin/sh -c '
  mount --bind "$1/etc" /etc/cups || exit 77
  exec cupsd -f -c /etc/cups/cupsd.conf -s /etc/cups/cups-files.conf' sh "$dir"
