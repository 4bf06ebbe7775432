#!/usr/bin/env bash
# 演奏 and its kin, heard through SDL's disk driver: a wave once and looping,
# a second wave replacing the first, a MIDI once and repeated, 演奏状態.
source "$(dirname "$0")/sound_lib.sh"

printf '「a440.wav」を演奏する。\n演奏状態を言う。\n' >"$tmp/once.utf8"
printf '演奏繰り返しは2\n「a440.wav」を演奏する。\n3.2秒待つ。\n演奏停止。\n0.3秒待つ。\n' >"$tmp/loop.utf8"
printf '「a440.wav」を演奏する。\n0.3秒待つ。\n「b660.wav」を演奏する。\n1秒待つ。\n' >"$tmp/replace.utf8"
printf '演奏繰り返しは2\n「a.mid」を演奏する。\n演奏状態を言う。\n5秒待つ。\n演奏状態を言う。\n' >"$tmp/midi.utf8"
printf '演奏繰り返しは2\n「a.mid」を繰り返し演奏する。\n演奏繰り返しを言う。\n演奏状態を言う。\n6秒待つ。\n演奏停止。\n演奏状態を言う。\n' \
  >"$tmp/midirepeat.utf8"
for run in once loop replace midi midirepeat; do play $run & done
wait

check <<'PY'
s = load('once')
spans = p.spans(s)
expect(len(spans) == 1 and spans[0][0] < 0.05 and abs(spans[0][1] - 1.0) < 0.05, 'once: 1 s of sound, got %s' % spans)
expect(abs(p.frequency(p.window(s, 0.1, 0.9)) - 440) < 4.4, 'once: 440 Hz')
expect(elapsed('once') > 0.95, 'once: the run waits for the sound, ended after %.2f s' % elapsed('once'))
expect(out('once') == '未設定\n', 'once: 演奏状態 of a wave is 未設定, got %r' % out('once'))

s = load('loop')
spans = p.spans(s)
# The disk driver may fall a little behind the clock on a busy machine.
expect(len(spans) == 1 and spans[0][0] < 0.05 and 2.7 < spans[0][1] < 3.5, 'loop: sounds until 演奏停止, got %s' % spans)
expect(abs(p.frequency(p.window(s, 2.1, 2.9)) - 440) < 4.4, 'loop: still 440 Hz after 2 s')

s = load('replace')
expect(abs(p.frequency(p.window(s, 0.05, 0.25)) - 440) < 4.4, 'replace: the first wave')
expect(abs(p.frequency(p.window(s, 0.4, 0.55)) - 660) < 6.6, 'replace: the second wave')
expect(p.rms(p.window(s, 0.75, 1.2)) < 50, 'replace: the first does not come back')

s = load('midi')
spans = p.spans(s, gap=0.3)
expect(len(spans) == 1 and spans[0][1] - spans[0][0] > 0.5, 'midi: plays once, got %s' % spans)
expect(p.rms(p.window(s, 2.5, 4.5)) < 20, 'midi: silent after its end')
expect(out('midi') == '演奏中\n未設定\n', 'midi: 演奏状態, got %r' % out('midi'))

s = load('midirepeat')
expect(p.rms(p.window(s, 2.5, 4.5)) > 200, 'midirepeat: still sounding after 2.5 s')
expect(out('midirepeat') == '2\n演奏中\n未設定\n', 'midirepeat: variable restored, got %r' % out('midirepeat'))
PY
exit $fail
