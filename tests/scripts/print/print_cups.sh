#!/usr/bin/env bash
# Printing to the default CUPS printer: a private cupsd in a temporary
# folder (its own ServerRoot, a socket there, one raw default queue whose
# backend copies each job into a file), named by CUPS_SERVER. 簡易印刷
# reaches the queue as a PDF holding the text and titled after the job,
# and nothing lands in the documents folder. Skipped, saying why, when the
# scheduler cannot start here.
set -u
moruka=$(realpath "$1")
cupsd=/usr/sbin/cupsd
[ -x $cupsd ] || { echo "skipped: $cupsd is not installed"; exit 77; }
for tool in lpadmin lpstat pdftotext pdfinfo; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# The scheduler runs backends as another user when started as root.
chmod 755 "$tmp"
mkdir -p "$tmp/spool/tmp" "$tmp/cache" "$tmp/state" "$tmp/logs" "$tmp/bin/backend" "$tmp/jobs" "$tmp/home/.config/docs"
chmod 777 "$tmp/jobs"
ln -s /usr/lib/cups/daemon "$tmp/bin/daemon"
ln -s /usr/lib/cups/filter "$tmp/bin/filter"
cat >"$tmp/cupsd.conf" <<CONF
Listen $tmp/cups.sock
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$tmp/cups-files.conf" <<CONF
ServerRoot $tmp
ServerBin $tmp/bin
RequestRoot $tmp/spool
TempDir $tmp/spool/tmp
CacheDir $tmp/cache
StateDir $tmp/state
ErrorLog $tmp/logs/error_log
AccessLog $tmp/logs/access_log
PageLog $tmp/logs/page_log
CONF
# The queue's device: each job copied into jobs/job-N.prn.
cat >"$tmp/bin/backend/capture" <<BACKEND
#!/bin/sh
[ \$# -eq 0 ] && exit 0
if [ -n "\$6" ]; then cat "\$6"; else cat; fi >"$tmp/jobs/job-\$1.prn"
BACKEND
chmod 755 "$tmp/bin/backend/capture"
$cupsd -f -c "$tmp/cupsd.conf" -s "$tmp/cups-files.conf" >"$tmp/logs/stdout" 2>&1 &
pid=$!
export CUPS_SERVER="$tmp/cups.sock"
for _ in $(seq 50); do
  [ -S "$CUPS_SERVER" ] && lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
if ! lpstat -r >/dev/null 2>&1; then
  echo "skipped: the private cupsd did not start: $(cat "$tmp/logs/stdout" "$tmp/logs/error_log" 2>/dev/null | grep -v '^[WD] ' | head -3)"
  exit 77
fi
lpadmin -p moruka_test -E -v capture:/jobs && lpadmin -d moruka_test ||
  { echo "skipped: the test queue could not be made"; exit 77; }

export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config"
unset MORUKA_PRINT_PDF
printf 'XDG_DOCUMENTS_DIR="$HOME/.config/docs"\n' >"$HOME/.config/user-dirs.dirs"
printf '「キュー行き」でプリンタ描画開始\nプリンタ描画終了\n「印刷された行」を簡易印刷\n' | iconv -t CP932 >"$tmp/job.mrk"
(cd "$tmp" && timeout 60 "$moruka" --console job.mrk >out 2>err </dev/null)
status=$?
fail=0
[ $status -eq 0 ] || { echo "exit status $status"; cat "$tmp/err"; fail=1; }
# The scheduler runs the two jobs in turn.
for _ in $(seq 100); do
  [ "$(ls "$tmp/jobs" | wc -l)" -ge 2 ] && [ -z "$(lpstat -o 2>/dev/null)" ] && break
  sleep 0.1
done
job=$(ls "$tmp/jobs" | sort | tail -1)
[ -n "$job" ] || { echo "no job reached the queue"; cat "$tmp/logs/error_log"; exit 1; }
text=$(pdftotext "$tmp/jobs/$job" - 2>&1 | tr -d '\f' | grep .)
[ "$text" = 印刷された行 ] || { echo "the queue's file holds: $text"; fail=1; }
title=$(pdfinfo "$tmp/jobs/$job" | grep '^Title:')
[ "$title" = "Title:           キュー行き" ] || { echo "job title: $title"; fail=1; }
[ -z "$(ls "$HOME/.config/docs")" ] || { echo "files in the documents folder: $(ls "$HOME/.config/docs")"; fail=1; }
[ -z "$(grep -v '^This plugin does not support' "$tmp/err")" ] || { echo "standard error:"; cat "$tmp/err"; fail=1; }
exit $fail
