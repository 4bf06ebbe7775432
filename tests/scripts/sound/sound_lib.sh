# Shared by the sound fixtures: a temporary folder with tone and MIDI files,
# and `play NAME`, which runs $tmp/NAME.utf8 with SDL's disk driver writing
# the mixed stream to $tmp/NAME.raw, its output to $tmp/NAME.out and its
# running time (seconds) to $tmp/NAME.time.
set -u
moruka=$(realpath "$1")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp" QT_QPA_PLATFORM=offscreen
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 77; }
[ -e /usr/lib/x86_64-linux-gnu/libSDL2_mixer-2.0.so.0 ] || ldconfig -p | grep -q libSDL2_mixer-2.0.so.0 ||
  { echo "skipped: SDL2_mixer is not installed"; exit 77; }
fail=0

python3 - "$tmp" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
import audio_probe as p
d = sys.argv[1]
p.write_tone(d + "/a440.wav", 440, 1.0)
p.write_tone(d + "/b660.wav", 660, 0.3)
p.write_tone(d + "/long.wav", 440, 5.0)
p.write_midi(d + "/a.mid", 69, 1.0)
PY

play() {
  iconv -f UTF-8 -t CP932 "$tmp/$1.utf8" >"$tmp/$1.mrk"
  local start end
  start=$(date +%s.%N)
  (cd "$tmp" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/$1.raw" timeout 60 "$moruka" --console "$1.mrk" \
    >"$tmp/$1.out" 2>"$tmp/$1.err")
  echo $? >"$tmp/$1.status"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l >"$tmp/$1.time"
}

# Runs Python checks on the measurements: `check <<'PY' … PY`, with `p` the
# probe module, `d` the folder and `load(name)` the stream of a run.
check() {
  python3 - "$tmp" "$here" <<<"import sys
sys.path.insert(0, sys.argv[2])
import audio_probe as p
d = sys.argv[1]
def load(name): return p.load(d + '/' + name + '.raw')
def elapsed(name): return float(open(d + '/' + name + '.time').read())
def out(name): return open(d + '/' + name + '.out', encoding='utf-8', errors='replace').read()
failed = []
def expect(ok, what):
    if not ok:
        failed.append(what)
        print('FAILED:', what)
$(cat)
sys.exit(1 if failed else 0)" || fail=1
}
