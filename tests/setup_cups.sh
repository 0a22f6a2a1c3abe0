#!/usr/bin/env bash
# Gives the print tests a real print service: CUPS with two cups-pdf queues, CorvanaPDF (the
# default printer) and CorvanaDraft, both writing their PDF files into one known folder. Safe to
# run again; needs root (uses sudo otherwise). Prints the folder on success.
set -euo pipefail

out_dir=/var/spool/cups-pdf/corvana
instance=corvana
queues=(CorvanaPDF CorvanaDraft)
default_queue=CorvanaPDF

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

packages=(cups cups-client cups-bsd printer-driver-cups-pdf)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The device URI cups-pdf:/corvana makes cups-pdf read cups-pdf-corvana.conf instead of the
# system's own cups-pdf.conf, whose output goes to each user's home folder. Every job, whoever
# sends it, lands in one folder, named after the job's title, readable by all.
$sudo mkdir -p "$out_dir"
$sudo chmod 0777 "$out_dir"
$sudo tee /etc/cups/cups-pdf-$instance.conf >/dev/null <<EOF
Out $out_dir
AnonDirName $out_dir
UserUMask 0000
EOF

running() { lpstat -r 2>/dev/null | grep -q "scheduler is running"; }
if ! running; then
  if [ -d /run/systemd/system ]; then
    $sudo systemctl start cups || true
  fi
  running || $sudo cupsd
  for _ in $(seq 50); do
    running && break
    sleep 0.2
  done
fi
if ! running; then
  echo "setup_cups.sh: the CUPS scheduler did not start" >&2
  exit 1
fi

model=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt\.ppd/ { print $1; exit }')
if [ -z "$model" ]; then
  echo "setup_cups.sh: CUPS does not list the cups-pdf driver" >&2
  exit 1
fi
# Ghostscript, CUPS's usual way from PDF to PostScript for cups-pdf, loses what the text says:
# the PDF that comes out shows the letters but reads back as symbols. Cairo keeps it.
for queue in "${queues[@]}"; do
  if ! lpstat -v "$queue" 2>/dev/null | grep -q "cups-pdf:/$instance\$"; then
    # CUPS warns that drivers are deprecated; cups-pdf has no other way in.
    $sudo lpadmin -p "$queue" -E -v "cups-pdf:/$instance" -m "$model" 2> >(grep -v "drivers are deprecated" >&2)
  fi
  $sudo lpadmin -p "$queue" -o pdftops-renderer-default=pdftocairo
  $sudo cupsenable "$queue"
  $sudo cupsaccept "$queue"
done
$sudo lpadmin -d "$default_queue"

echo "$out_dir"
