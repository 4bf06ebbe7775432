#!/usr/bin/python3
"""The console security question on a terminal: the question lists its four
answers; the answer 全てはい is read from the terminal and allows the rest of
the run unasked. Terminal and piped input see the same question, and
standard error stays empty."""
import os
import pty
import subprocess
import sys
import tempfile

moruka = os.path.abspath(sys.argv[1])
SCRIPT = """「a」を「../outside/a.txt」へ保存
「b」を「../outside/b.txt」へ保存
「../outside/b.txt」が存在するか。それを言う
"""

with tempfile.TemporaryDirectory() as top:
    prog = os.path.join(top, "prog")
    os.mkdir(prog)
    os.mkdir(os.path.join(top, "outside"))
    with open(os.path.join(prog, "t.mrk"), "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    master, slave = pty.openpty()
    run = subprocess.Popen([moruka, "--console", "t.mrk"], cwd=prog, env=env, stdin=slave,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(slave)
    os.write(master, "全てはい\n".encode("utf-8"))
    out, err = run.communicate(timeout=60)
    os.close(master)
    expected_out = "\"../outside/a.txt\"へ書き込みます。よろしいですか？ [はい/いいえ/全てはい/全ていいえ]\n1\n"
    failures = []
    if out.decode("utf-8") != expected_out:
        failures.append("standard output: %r" % out.decode("utf-8", "replace"))
    if err:
        failures.append("standard error: %r" % err.decode("utf-8", "replace"))
    if run.returncode != 0:
        failures.append("exit status %d" % run.returncode)
    # The same answer piped: the same run.
    piped = subprocess.run([moruka, "--console", "t.mrk"], cwd=prog, env=env, input="全てはい\n".encode("utf-8"),
                           capture_output=True, timeout=60)
    if piped.stdout != out or piped.stderr:
        failures.append("piped standard error: %r" % piped.stderr.decode("utf-8", "replace"))
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)
