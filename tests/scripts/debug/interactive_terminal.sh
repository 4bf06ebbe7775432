#!/usr/bin/env bash
# moruka -i on a terminal (a pseudo-terminal): libedit edits the line (← moves
# over 日本語 by whole characters), the history outlives the run (↑ in a new
# run brings back an earlier input) in $XDG_STATE_HOME/moruka/history, mode
# 0600; Ctrl+C clears the line typed. A plain script maps no libedit.
set -u
exec /usr/bin/python3 - "$(realpath "$1")" <<'PY'
import fcntl, os, pty, select, subprocess, sys, tempfile, termios, time

moruka = sys.argv[1]
failures = []

def session(env, keys):
    master, slave = pty.openpty()
    # The terminal is the run's own controlling one, so Ctrl+C reaches it as a user's would.
    proc = subprocess.Popen([moruka, "-i"], stdin=slave, stdout=slave, stderr=slave, env=env, start_new_session=True,
                            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    seen = b""
    def drain(wait):
        nonlocal seen
        while True:
            r, _, _ = select.select([master], [], [], wait)
            if not r:
                return
            try:
                chunk = os.read(master, 4096)
            except OSError:
                return
            if not chunk:
                return
            seen += chunk
    for k in keys:
        drain(0.3)
        os.write(master, k.encode())
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        proc.kill()
        failures.append("the run did not end at Ctrl+D")
    drain(0.2)
    os.close(master)
    return seen.decode("utf-8", "replace").replace("\r\n", "\n")

with tempfile.TemporaryDirectory() as state:
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_STATE_HOME=state)
    LEFT = "\x1b[D"
    text = session(env, ["5に3を足す\n", "「あい」と言う", LEFT * 4, "う\n", "\x04"])
    for piece in ["もるか> ", "= 8\n", "\nあいう\n"]:
        if piece not in text:
            failures.append("editing: %r missing in %r" % (piece, text))
    UP = "\x1b[A"
    text = session(env, [UP * 2 + "\n", "\x04"])
    if "= 8\n" not in text:
        failures.append("history: %r" % text)
    path = os.path.join(state, "moruka", "history")
    if not os.path.exists(path) or os.stat(path).st_mode & 0o777 != 0o600:
        failures.append("history file: %s" % (oct(os.stat(path).st_mode) if os.path.exists(path) else "missing"))

    # Ctrl+C at the prompt drops the line typed so far; the next one runs alone.
    text = session(env, ["「捨てる」と言う", "\x03", "「残る」と言う\n", "\x04"])
    if "\n残る\n" not in text or "エラー" in text or "捨てる」と言う「残る" in text:
        failures.append("Ctrl+C at the prompt: %r" % text)

    with tempfile.NamedTemporaryFile("wb", suffix=".mrk") as script:
        script.write("Aに「/proc/self/maps」を読む。Aの中で「libedit」が何文字目。それを言う\n".encode("cp932"))
        script.flush()
        run = subprocess.run([moruka, "--console", script.name], capture_output=True, env=env, timeout=30)
        if run.stdout != b"0\n":
            failures.append("a plain script maps libedit: %r %r" % (run.stdout, run.stderr))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
