#!/usr/bin/env bash
# Hostile archives change nothing outside the folder they are extracted
# into: names climbing out (../x, /abs, C:\x, a\..\..\x), links leading out
# and names through them (in the archive or already in the folder), hard
# links to files the extraction did not write, devices and FIFOs are
# refused, the rest is extracted (no set-id bits, owned by the runner) and
# the message names the first refusal. Bombs stop at the limit (of bytes
# or of entries) and memory stays flat; truncated and corrupt archives fail
# with libarchive's reason and leave no partial file; a failed 圧縮 keeps
# the old archive.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
command -v 7z >/dev/null || { echo "skipped: 7z is not installed (scripts/install-deps.sh)"; exit 77; }
fail=0
expect() {  # expect WHAT CONDITION...
  local what=$1; shift
  "$@" || { echo "not so: $what"; fail=1; }
}
extract() {  # extract ARCHIVE FOLDER: 解凍, its standard error in run.err
  printf '「%s」を「%s」へ解凍\n' "$1" "$2" >run.mrk
  "$moruka" --console run.mrk >run.out 2>run.err
}
has_error() { grep -qF -- "$1" run.err || { echo "no message '$1' in:"; cat run.err; return 1; }; }

mkdir outside F
printf keep >outside/keep.txt
ln -s ../outside F/pre   # a link already in the folder
python3 - "$work" <<'PY'
import io, sys, tarfile, zipfile
work = sys.argv[1]
def add(t, name, data=b"x", **kw):
    info = tarfile.TarInfo(name)
    for k, v in kw.items(): setattr(info, k, v)
    if info.type == tarfile.REGTYPE: info.size = len(data)
    t.addfile(info, io.BytesIO(data) if info.type == tarfile.REGTYPE else None)
with tarfile.open("hostile.tar", "w", format=tarfile.PAX_FORMAT) as t:
    add(t, "../x")
    add(t, work + "/outside/abs")
    add(t, "l", type=tarfile.SYMTYPE, linkname=work + "/outside")
    add(t, "l2", type=tarfile.SYMTYPE, linkname="../outside")
    add(t, "l/passwd", b"new")
    add(t, "pre/evil.txt", b"new")
    add(t, "h", type=tarfile.LNKTYPE, linkname=work + "/outside/keep.txt")
    add(t, "h2", type=tarfile.LNKTYPE, linkname="../outside/keep.txt")
    add(t, "dev", type=tarfile.CHRTYPE, devmajor=1, devminor=3)
    add(t, "fifo", type=tarfile.FIFOTYPE)
    add(t, "suid.sh", b"#!/bin/sh\n", mode=0o4755)
    add(t, "owned.txt", b"mine", uid=12345, gid=12345)
    add(t, "ok/inner.txt", b"inner")
    add(t, "ok/link", type=tarfile.SYMTYPE, linkname="inner.txt")
    add(t, "hl", type=tarfile.LNKTYPE, linkname="ok/inner.txt")
    add(t, "hl", type=tarfile.LNKTYPE, linkname="hl")  # to itself: no temporary left
with zipfile.ZipFile("hostile.zip", "w") as z:
    z.writestr("C:\\x", b"x")
    z.writestr("a\\..\\..\\x", b"x")
    z.writestr("ok\\win.txt", b"win")
PY
before=$(cd outside && find . -printf '%p %s %m\n' | sort)
extract hostile.tar F
expect "hostile.tar fails" [ -s run.err ]
expect "the first refusal named" has_error '解凍のエラー。解凍先"F"、解凍元"hostile.tar"。オプション="-a1 -r2 -x1 -jp1 -c0 -m1"。書庫の項目"../x"は、解凍先の外を指しています。'
extract hostile.zip F
expect "the drive refused" has_error '書庫の項目"C:/x"は、解凍先の外を指しています。'
after=$(cd outside && find . -printf '%p %s %m\n' | sort)
expect "nothing outside changed" [ "$before" = "$after" ]
[ -e x ] && { echo "../x was written"; fail=1; }
got=$(cd F && find . \( -type f -o -type l \) -printf '%p %m %U\n' | sort)
want="./hl 644 $(id -u)
./l/passwd 644 $(id -u)
./ok/inner.txt 644 $(id -u)
./ok/link 777 $(id -u)
./ok/win.txt 600 $(id -u)
./owned.txt 644 $(id -u)
./pre 777 $(id -u)
./suid.sh 755 $(id -u)"
[ "$got" = "$want" ] || { echo "extracted:"; diff <(echo "$want") <(echo "$got"); fail=1; }
expect "a hard link to a file it wrote" [ "$(stat -c %i F/hl)" = "$(stat -c %i F/ok/inner.txt)" ]

# Bombs: a declared 2 GB entry is refused before its data; a compressed
# stream that declares nothing is cut where the limit is reached.
truncate -s 2G big && bsdtar -cf bomb.tar --format pax big 2>/dev/null && rm big
yes | head -c 20000000 | gzip -1 >lines.gz
for a in bomb.tar lines.gz; do
  rm -rf B && MORUKA_EXTRACT_LIMIT=1M extract $a B
  expect "$a stops" has_error "展開する大きさが上限(1048576 バイト)を超えます。"
  expect "$a leaves no file" [ -z "$(ls -A B)" ]
done

# More than a million entries (FIFOs, each refused) stop at the million.
python3 - <<'PY'
import tarfile, zlib
info = tarfile.TarInfo("fifo")
info.type = tarfile.FIFOTYPE
chunk = info.tobuf(format=tarfile.USTAR_FORMAT) * 10000
z = zlib.compressobj(1, zlib.DEFLATED, 31)
with open("many.tgz", "wb") as f:
    for _ in range(101):
        f.write(z.compress(chunk))
    f.write(z.compress(b"\0" * 1024) + z.flush())
PY
rm -rf M && extract many.tgz M
expect "a million entries at most" has_error "書庫の項目が多すぎます。"
rm many.tgz

# Memory stays flat: 100 MB extracted take no more than 1 MB do (+20 MB).
yes | head -c 100000000 | gzip -1 >big.gz
yes | head -c 1000000 | gzip -1 >small.gz
peak() {  # peak ARCHIVE: the peak memory (KB) of 解凍 of it
  printf '「%s」を「%s」へ解凍\n' "$1" "P$1" >peak.mrk
  python3 -c 'import resource, subprocess, sys
subprocess.run([sys.argv[1], "--console", "peak.mrk"], check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$moruka"
}
small=$(peak small.gz) && big=$(peak big.gz)
expect "memory flat ($small KB, then $big KB)" [ "$big" -le $((small + 20000)) ]
expect "100 MB extracted" [ "$(stat -c %s Pbig.gz/big)" = 100000000 ]
rm -rf Pbig.gz big.gz

# Truncated and corrupt archives.
mkdir -p src && head -c 1000000 /dev/urandom >src/rand.bin
bsdtar -cf good.zip --format zip src && bsdtar -czf good.tgz src && 7z a -bd good.7z src >/dev/null
for a in zip tgz 7z; do
  size=$(stat -c %s good.$a)
  head -c $((size / 2)) good.$a >cut.$a
  # gzip's trailer is not checked: the damage is put where tar's header is.
  at=$((size / 2)) && [ $a = tgz ] && at=40
  cp good.$a bad.$a && printf 'XXXXXXXXXXXXXXXX' | dd of=bad.$a bs=1 seek=$at conv=notrunc 2>/dev/null
  for b in cut.$a bad.$a; do
    rm -rf C && extract $b C
    expect "$b fails" has_error "解凍のエラー。解凍先\"C\"、解凍元\"$b\"。"
    expect "$b leaves no partial file" [ -z "$(find C -type f 2>/dev/null)" ]
  done
done

# A failed 圧縮 keeps the old archive.
cp good.zip kept.zip
printf '「src/rand.bin\nsrc/missing.txt」を「kept.zip」へ圧縮\n' >run.mrk
"$moruka" --console run.mrk >run.out 2>run.err
expect "圧縮 of a missing file fails" has_error 'ファイル"src/missing.txt"の、読み込みか書き込みに、失敗しました。'
expect "the old archive kept" cmp -s good.zip kept.zip
expect "no temporary left" [ -z "$(ls -A | grep moruka-tmp)" ]
exit $fail
