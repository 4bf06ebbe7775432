#!/usr/bin/env bash
# A system library by its bare name: zlib's crc32 of CP932 texts (byte
# counts and all) equals Python's zlib.crc32 of the same bytes, and
# zlibVersion, declared with a text result, the version Python's zlib runs.
set -u
moruka=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp"
cd "$tmp"
texts=("" "a" "もるか" "表示する、ソース。" "$(printf 'x%.0s' {1..1000})")
{
  echo '「libz.so.1」の「dword crc32(dword, char*, dword)」を「?に,?を,?の」の「CRC」としてDLLを利用'
  echo '「libz.so.1」の「zlibVersion」を「版」で文字型DLL宣言'
  for t in "${texts[@]}"; do echo "T=「$t」;0にTをバイト数(T)のCRC;それを言う"; done
  echo '版を言う'
} | iconv -f UTF-8 -t CP932 >zlib.mrk
/usr/bin/python3 - "${texts[@]}" >expected <<'P'
import sys, zlib
for t in sys.argv[1:]:
    print(zlib.crc32(t.encode("cp932")))
print(zlib.ZLIB_RUNTIME_VERSION)
P
timeout 60 "$moruka" --console zlib.mrk >got 2>err || { cat err; exit 1; }
diff -u expected got && [ "$(wc -l <got)" -eq 6 ]
