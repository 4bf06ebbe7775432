#!/usr/bin/env bash
# Without MORUKA_PRINT_PDF and with no printer, a job becomes a PDF named
# after its title in the documents folder that user-dirs.dirs names; a
# second job of the same title lands beside it as -2, and a file already
# there is never replaced. Each path is told on standard error.
set -u
moruka=$(realpath "$1")
command -v pdftotext >/dev/null || { echo "skipped: pdftotext is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" CUPS_SERVER="$tmp/no-cups.sock"
unset MORUKA_PRINT_PDF
mkdir -p "$HOME/.config" "$HOME/書類"
printf 'XDG_DOCUMENTS_DIR="$HOME/書類"\n' >"$HOME/.config/user-dirs.dirs"
docs="$HOME/書類"
echo "kept" >"$docs/報告.pdf"
printf '「報告」でプリンタ描画開始\n「一枚目」を(600,600)へプリンタ文字描画\nプリンタ描画終了\n「二枚目」を簡易印刷\n' |
  iconv -t CP932 >"$tmp/job.mrk"
(cd "$tmp" && timeout 60 "$moruka" --console job.mrk >out 2>err </dev/null)
status=$?
fail=0
[ $status -eq 0 ] || { echo "exit status $status"; cat "$tmp/err"; fail=1; }
printf 'PDFに印刷しました: %s\nPDFに印刷しました: %s\n' "$docs/報告-2.pdf" "$docs/報告-3.pdf" |
  diff -u - <(grep -v '^This plugin does not support' "$tmp/err") || { echo "standard error differs"; fail=1; }
[ "$(cat "$docs/報告.pdf")" = kept ] || { echo "the file already there was replaced"; fail=1; }
[ "$(pdftotext "$docs/報告-2.pdf" - 2>&1 | tr -d '\f' | grep .)" = 一枚目 ] || { echo "報告-2.pdf lacks its text"; fail=1; }
[ "$(pdftotext "$docs/報告-3.pdf" - 2>&1 | tr -d '\f' | grep .)" = 二枚目 ] || { echo "報告-3.pdf lacks its text"; fail=1; }
[ "$(ls "$docs" | wc -l)" -eq 3 ] || { echo "unexpected files: $(ls "$docs")"; fail=1; }
exit $fail
