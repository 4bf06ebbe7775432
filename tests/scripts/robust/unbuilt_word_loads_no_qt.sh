#!/usr/bin/env bash
# A console word (built, or not built yet) runs or fails without loading the
# window library; a window word or a network word loads it. The loader's own trace (LD_DEBUG=files)
# names every library the process opens.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
fail=0
# word, whether the window library must be loaded
while read -r line want; do
  printf '%s\n' "$line" > s.mrk
  LD_DEBUG=files QT_QPA_PLATFORM=offscreen "$moruka" --console s.mrk >out 2>err
  if grep -q 'file=.*libQt6Core' err; then got=loaded; else got=none; fi
  if [ "$got" != "$want" ]; then
    echo "「$line」: the window library is $got, expected $want"; fail=1
  fi
done <<'CASES'
ネットワークドメイン列挙 none
エクセル起動 none
「a」の「b」に「c」をDDE送信 loaded
メール送信 loaded
「localhost:80」へTCP接続 loaded
「http://localhost:1/」を「x」へHTTPダウンロード loaded
「x」を「log.txt」でログる none
「a」を表示 none
B1をボタンとして作成 loaded
CASES
exit $fail
