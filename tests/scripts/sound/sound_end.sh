#!/usr/bin/env bash
# The console's end: a wave playing once is heard to its end, a looping one
# stops at once, Ctrl+C ends the wait at once. Start-up: a script without
# sound maps neither SDL nor Qt; one that plays a wave maps SDL, still no Qt.
source "$(dirname "$0")/sound_lib.sh"

printf '演奏繰り返しは2\n「a440.wav」を演奏する。\n' >"$tmp/looping.utf8"
cat >"$tmp/maps.utf8" <<'M'
Aに「/proc/self/maps」を読む。
Aの中で「libSDL2」が何文字目。もし、それ=0ならば「SDLなし」と言う。違えば「SDLあり」と言う。
「a440.wav」を演奏する。
Aに「/proc/self/maps」を読む。
Aの中で「libSDL2」が何文字目。もし、それ=0ならば「SDLなし」と言う。違えば「SDLあり」と言う。
Aの中で「libQt6Core」が何文字目。もし、それ=0ならば「Qtなし」と言う。違えば「Qtあり」と言う。
演奏停止。
M
play looping &
play maps &
wait

# SIGINT while the run waits for a 5 s wave: it ends within 0.2 s.
printf '「long.wav」を演奏する。\n' | iconv -t CP932 >"$tmp/sigint.mrk"
(cd "$tmp" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/sigint.raw" exec "$moruka" --console sigint.mrk 2>/dev/null) &
pid=$!
sleep 1
sent=$(date +%s.%N)
kill -INT $pid
wait $pid
echo "$(date +%s.%N) - $sent" | bc -l >"$tmp/sigint.time"

check <<'PY'
expect(elapsed('looping') < 0.6, 'looping: the run ends at once, took %.2f s' % elapsed('looping'))
expect(out('maps') == 'SDLなし\nSDLあり\nQtなし\n', 'maps: %r' % out('maps'))
expect(elapsed('sigint') < 0.2, 'sigint: ended %.2f s after SIGINT' % elapsed('sigint'))
expect(p.rms(p.window(load('sigint'), 0.2, 0.8)) > 1000, 'sigint: the wave was playing')
PY
exit $fail
