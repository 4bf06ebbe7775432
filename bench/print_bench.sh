#!/usr/bin/env bash
# 簡易印刷 of 20,000 numbered lines into a PDF (MORUKA_PRINT_PDF): time,
# peak memory and the pages written. It should finish in a few seconds.
set -uo pipefail
cd "$(dirname "$0")"
MORUKA=$(realpath "${MORUKA:-../build/moruka}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'A=「」\n1から20000まで繰り返す\n  A=A&「{それ}行目: 簡易印刷の速さを測る一行です。\\n」\nここまで\nAを簡易印刷\n' |
  iconv -t CP932 >"$tmp/lines.mrk"
QT_QPA_PLATFORM=offscreen MORUKA_PRINT_PDF="$tmp/lines.pdf" CUPS_SERVER="$tmp/no-cups.sock" \
  /usr/bin/time -f "%e %M" -o "$tmp/time" "$MORUKA" --console "$tmp/lines.mrk" </dev/null || { echo "failed"; exit 1; }
read -r seconds kb <"$tmp/time"
pages=$(pdfinfo "$tmp/lines.pdf" | awk '/^Pages:/ { print $2 }')
echo "簡易印刷 of 20000 lines: ${seconds}s, $((kb / 1024))MB peak, $pages pages, $(($(stat -c %s "$tmp/lines.pdf") / 1024))KB"
