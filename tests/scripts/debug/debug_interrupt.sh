#!/usr/bin/env bash
# Ctrl+C in a console run: with -linestop (or -debug) the first pauses the
# run at its next line (the debug prompt), a second before that stop ends
# it as SIGINT does; without them one ends the run at once.
set -u
exec /usr/bin/python3 - "$(realpath "$1")" <<'PY'
import os, signal, subprocess, sys, tempfile, time

moruka = sys.argv[1]
failures = []

def start(tmp, options, text):
    with open(os.path.join(tmp, "t.mrk"), "wb") as f:
        f.write(text.encode("cp932"))
    return subprocess.Popen([moruka, "--console"] + options + ["t.mrk"], cwd=tmp, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))

def read_until(stream, marker, limit=20):
    seen, end = b"", time.time() + limit
    while marker not in seen and time.time() < end:
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            break
        seen += chunk
    return seen.decode("utf-8", "replace")

PROMPT = "デバッグ> ".encode()

with tempfile.TemporaryDirectory() as tmp:
    # -linestop's first stop shows the handler is in place; c runs into a
    # busy loop, the first Ctrl+C pauses it at its line, q ends the run (0).
    run = start(tmp, ["-linestop"], "A=0\n「A>=0」でループ(A=A+1)\n")
    read_until(run.stderr, PROMPT)
    run.stdin.write(b"c\n")
    run.stdin.flush()
    time.sleep(1)
    run.send_signal(signal.SIGINT)
    err = read_until(run.stderr, PROMPT)
    if "[デバッグ] t.mrk(2行目)" not in err:
        failures.append("pause: no stop at line 2: %r" % err)
    out, rest = run.communicate(input=b"p A>0\nq\n", timeout=20)
    if "1\n" not in rest.decode("utf-8", "replace"):
        failures.append("pause: p A>0 did not answer 1: %r" % rest)
    if run.returncode != 0:
        failures.append("pause: exit status %d" % run.returncode)
    # Two before the stop end the run by SIGINT; without -linestop one does.
    for options in (["-linestop"], []):
        run = start(tmp, options, "10秒待つ\n「後」を表示\n")
        if options:
            read_until(run.stderr, PROMPT)
            run.stdin.write(b"c\n")
            run.stdin.flush()
        time.sleep(1)
        run.send_signal(signal.SIGINT)
        if options:
            time.sleep(0.3)
            if run.poll() is not None:
                failures.append("%s: the first Ctrl+C ended the run" % options)
            run.send_signal(signal.SIGINT)
        try:
            out, err = run.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            run.kill()
            out, err = run.communicate()
            failures.append("%s: still running after Ctrl+C" % options)
        if run.returncode != -signal.SIGINT:
            failures.append("%s: exit status %s, expected SIGINT" % (options, run.returncode))
        if out:
            failures.append("%s: the run went on: %r" % (options, out))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
