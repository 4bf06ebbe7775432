#!/usr/bin/env bash
# MML演奏 and BEEP heard through SDL's disk driver: a tune stops within
# 0.1 s of 演奏停止 and loops with 演奏繰り返し "1"; BEEP is 150 ms of
# 880 Hz on a channel of its own, so a wave playing meanwhile goes on.
source "$(dirname "$0")/sound_lib.sh"

printf '「t120 o4 a1」をMML演奏する。\n演奏状態を言う。\n0.5秒待つ。\n演奏停止。\n演奏状態を言う。\n0.5秒待つ。\n' >"$tmp/mmlstop.utf8"
printf '演奏繰り返しは1\n「t240 o5 q4 c」をMML演奏する。\n1.2秒待つ。\n演奏状態を言う。\n演奏停止。\n' >"$tmp/mmlloop.utf8"
printf '「t120 l8 o4 a>c」をMML演奏する。\n' >"$tmp/mmlend.utf8"
printf 'BEEP\n' >"$tmp/beep.utf8"
printf '「a440.wav」を演奏する。\n0.3秒待つ。\nBEEP\n' >"$tmp/beepwave.utf8"
for run in mmlstop mmlloop mmlend beep beepwave; do play $run & done
wait

check <<'PY'
s = load('mmlstop')
spans = p.spans(s)
expect(len(spans) == 1 and spans[0][0] < 0.05 and 0.4 < spans[0][1] < 0.62, 'mmlstop: silenced at 演奏停止, got %s' % spans)
expect(abs(p.frequency(p.window(s, 0.1, 0.4)) - 440) < 4.4, 'mmlstop: o4a is 440 Hz')
expect(out('mmlstop') == '演奏中\n未設定\n', 'mmlstop: 演奏状態, got %r' % out('mmlstop'))

spans = p.spans(load('mmlloop'))
expect(len(spans) >= 4, 'mmlloop: a 0.25 s tune looping for 1.2 s, got %s' % spans)
expect(out('mmlloop') == '演奏中\n', 'mmlloop: 演奏状態, got %r' % out('mmlloop'))

s = load('mmlend')
spans = p.spans(s)
expect(len(spans) == 1 and abs(spans[0][1] - spans[0][0] - 0.5) < 0.03, 'mmlend: the whole tune before the end, got %s' % spans)
expect(abs(p.frequency(p.window(s, spans[0][0] + 0.3, spans[0][0] + 0.45)) - 523.25) < 5.3, 'mmlend: >c is 523.25 Hz')

s = load('beep')
spans = p.spans(s)
expect(len(spans) == 1 and abs(spans[0][1] - spans[0][0] - 0.15) < 0.01, 'beep: 150 ms, got %s' % spans)
a = spans[0][0] if spans else 0
expect(abs(p.frequency(p.window(s, a + 0.01, a + 0.14)) - 880) < 17.6, 'beep: 880 Hz')

s = load('beepwave')
w = p.window(s, 0.32, 0.44)
expect(p.goertzel(w, 880) > 1000 and p.goertzel(w, 440) > 1000, 'beepwave: both tones while the beep sounds')
expect(abs(p.frequency(p.window(s, 0.55, 0.95)) - 440) < 4.4, 'beepwave: the wave goes on after the beep')
spans = p.spans(s)
expect(len(spans) == 1 and abs(spans[0][1] - 1.0) < 0.05, 'beepwave: the wave to its end, got %s' % spans)
PY
exit $fail
