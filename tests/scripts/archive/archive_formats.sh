#!/usr/bin/env bash
# Archives of every format: a tree (an empty file, 1 MB of random bytes,
# a Japanese folder and name) compressed by 圧縮 into each format it writes
# reads back equal through bsdtar, 7z and Python (zip entries without Zip64
# extras); archives made by bsdtar, 7z, Python's zipfile (CP932 names
# unflagged, UTF-8 names flagged) and tarfile (CP932 names), jlha (CP932 names) and gcab, and a
# self-extracting .exe, extract with their names.
set -u
. "$(dirname "$0")/../robust/fixture.bash"
for tool in bsdtar 7z jlha gcab python3 ar; do
  command -v $tool >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done
fail=0
run() {  # run SCRIPT-TEXT: runs it in the console, failing on any error
  printf '%s\n' "$1" >run.mrk
  "$moruka" --console run.mrk >run.out 2>run.err || { echo "moruka failed on: $1"; cat run.err; fail=1; }
}
same() {  # same WHAT EXPECTED-DIR ACTUAL-DIR
  diff -r "$2" "$3" >/dev/null || { echo "$1: differs"; diff -r "$2" "$3" | head -5; fail=1; }
}
mkdir -p tree/src/表 flat
: >tree/src/empty.txt
head -c 1000000 /dev/urandom >tree/src/rand.bin
printf 'ソ' >tree/src/表/ソ.txt
cp tree/src/empty.txt tree/src/rand.bin flat/

# Written by 圧縮, read by the others.
for ext in zip jar 7z tar tgz taz bz2 gz cpio; do
  run "「tree/src」を「out.$ext」へ圧縮"
  rm -rf b && mkdir b && bsdtar -xf out.$ext -C b && same "bsdtar reads .$ext" tree b
  rm -rf m && mkdir m && run "「out.$ext」を「m」へ解凍" && same "解凍 reads .$ext" tree m
done
for ext in zip 7z tar; do
  rm -rf s && 7z x -y -os out.$ext >/dev/null && same "7z reads .$ext" tree s
done
rm -f out.*
run "「tree/src」を「out.zip」へ圧縮" && run "「tree/src」を「out.tgz」へ圧縮"
python3 - <<'PY' || fail=1
import tarfile, zipfile, sys
ok = True
z = zipfile.ZipFile("out.zip")
names = sorted(i.filename for i in z.infolist())
if names != ["src/", "src/empty.txt", "src/rand.bin", "src/表/", "src/表/ソ.txt"]:
    print("zip names", names); ok = False
for i in z.infolist():
    extra, pos = i.extra, 0
    while pos + 4 <= len(extra):
        tag, size = int.from_bytes(extra[pos:pos+2], "little"), int.from_bytes(extra[pos+2:pos+4], "little")
        if tag == 1: print("Zip64 extra on", i.filename); ok = False
        pos += 4 + size
    if not i.filename.isascii() and not i.flag_bits & 0x800: print("unflagged UTF-8 name", i.filename); ok = False
if z.read("src/rand.bin") != open("tree/src/rand.bin", "rb").read(): print("zip data differs"); ok = False
t = tarfile.open("out.tgz")
if t.extractfile("src/表/ソ.txt").read() != "ソ".encode(): print("tgz data differs"); ok = False
sys.exit(0 if ok else 1)
PY
# One file alone in .gz is that file compressed.
run "「tree/src/rand.bin」を「r.gz」へ圧縮"
gzip -dc r.gz | cmp -s - tree/src/rand.bin || { echo ".gz of one file differs"; fail=1; }
# ar holds files, by their names alone.
run "「flat/empty.txt
flat/rand.bin」を「out.a」へ圧縮"
rm -rf a && mkdir a && (cd a && ar x ../out.a) && same "ar reads .a" flat a

# What a list names: masks (in every folder below with r), folders (walked
# with r, else their entry alone), the longest line's folder as base and
# other lines less their leading "/".
mkdir -p pick/sub pick/empty
printf a >pick/a.txt && printf b >pick/b.bin && printf c >pick/sub/c.txt
names() { bsdtar -tf "$1" | sort | tr '\n' ' '; }
run "「pick/*.txt」を「mask.tar」へ圧縮"
[ "$(names mask.tar)" = "a.txt sub/c.txt " ] || { echo "mask with r: $(names mask.tar)"; fail=1; }
run "圧縮オプション=「-a1」
「pick/*.txt」を「mask0.tar」へ圧縮
「pick」を「folder0.tar」へ圧縮"
[ "$(names mask0.tar)" = "a.txt " ] || { echo "mask without r: $(names mask0.tar)"; fail=1; }
[ "$(names folder0.tar)" = "pick/ " ] || { echo "folder without r: $(names folder0.tar)"; fail=1; }
run "「$work/pick/a.txt
$work/pick/sub/c.txt」を「base.tar」へ圧縮"
[ "$(names base.tar)" = "$(printf '%s\n' "${work#/}/pick/a.txt" c.txt | sort | tr '\n' ' ')" ] || { echo "base: $(names base.tar)"; fail=1; }

# Written by the others, read by 解凍.
(cd tree && bsdtar -cf ../b.tar src && bsdtar -czf ../b.tgz src && bsdtar --format cpio -cf ../b.cpio src &&
  bsdtar --format zip -cf ../b.zip src && bsdtar --format 7zip -cf ../b.7z src &&
  bsdtar --format iso9660 -cf ../b.iso src && 7z a -bd ../p.7z src >/dev/null &&
  LANG=C.UTF-8 java -Dsun.jnu.encoding=UTF-8 -Dfile.encoding=UTF-8 -Dlha.encoding=MS932 \
    -jar /usr/share/java/jlhafrontend.jar -a ../j.lzh src >/dev/null 2>&1 && gcab -c ../g.cab src/empty.txt src/rand.bin >/dev/null)
(cd flat && bsdtar --format ar -cf ../b.a empty.txt rand.bin)
cat /bin/true b.zip >sfx.exe  # a self-extractor: a program, then the archive
python3 - <<'PY'
import zipfile
class Cp932Info(zipfile.ZipInfo):  # the raw CP932 bytes, unflagged, as Windows tools write them
    __slots__ = ()
    def _encodeFilenameFlags(self):
        return self.filename.encode("cp932"), self.flag_bits
import tarfile
with tarfile.open("cp932.tar", "w", format=tarfile.GNU_FORMAT, encoding="cp932") as t:
    for path in ("src/empty.txt", "src/rand.bin", "src/表/ソ.txt"):
        t.add("tree/" + path, arcname=path)
for name, flagged in (("cp932.zip", False), ("utf8.zip", True)):
    with zipfile.ZipFile(name, "w") as z:
        for path in ("src/empty.txt", "src/rand.bin", "src/表/ソ.txt"):
            info = (zipfile.ZipInfo if flagged else Cp932Info)(path)
            z.writestr(info, open("tree/" + path, "rb").read())
PY
for a in b.tar b.tgz b.cpio b.zip b.7z b.iso p.7z j.lzh cp932.zip utf8.zip cp932.tar sfx.exe; do
  rm -rf x && mkdir x && run "「$a」を「x」へ解凍" && same "解凍 reads $a" tree x
done
rm -rf x && mkdir x && run "「g.cab」を「x」へ解凍" && same "解凍 reads g.cab" flat x/src
rm -rf x && mkdir x && run "「b.a」を「x」へ解凍" && same "解凍 reads b.a" flat x
exit $fail
