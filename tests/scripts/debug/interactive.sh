#!/usr/bin/env bash
# moruka -i: inputs run one at a time in one run. Piped: no prompt; a block
# reads on to an empty line; a label typed is defined, then called; それ
# shows as "= value"; an error prints and the run goes on with its
# variables; おわり ends (status 0). On a terminal the prompts show.
set -u
exec /usr/bin/python3 - "$(realpath "$1")" <<'PY'
import os, pty, subprocess, sys, time

moruka = sys.argv[1]
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
failures = []
INPUT = """A=5
もし、A=5ならば
  「はい」と言う
違えば
  「いいえ」と言う

*挨拶
  「こんにちは」と言う

挨拶
未定義の命令
Aを言う
「a
b」と言う
5に3を足す
おわり
「届かない」と言う
"""
run = subprocess.run([moruka, "-i"], input=INPUT.encode(), capture_output=True, env=env, timeout=30)
expected_out = "はい\nこんにちは\n5\na\nb\n= 8\n"
expected_err = "[エラー] -i(1行目): \"未定義の,命令\"は未定義の命令です。(;o;)<綴りミスか、命令の引数に注意！\n"
if run.stdout.decode() != expected_out:
    failures.append("piped: standard output %r" % run.stdout.decode())
if run.stderr.decode() != expected_err:
    failures.append("piped: standard error %r" % run.stderr.decode())
if run.returncode != 0:
    failures.append("piped: exit status %d" % run.returncode)
# End of input ends the run like おわり.
run = subprocess.run([moruka, "-i"], input="B=1\n".encode(), capture_output=True, env=env, timeout=30)
if run.returncode != 0 or run.stdout or run.stderr:
    failures.append("end of input: %d %r %r" % (run.returncode, run.stdout, run.stderr))

# On a terminal: the prompts, and "…> " while a block is read.
master, slave = pty.openpty()
proc = subprocess.Popen([moruka, "-i"], stdin=slave, stdout=slave, stderr=slave, env=env)
os.close(slave)
os.write(master, "5に3を足す\n3回\n  「x」と言う\n\nおわり\n".encode())
seen, end = b"", time.time() + 20
while time.time() < end and proc.poll() is None:
    try:
        seen += os.read(master, 4096)
    except OSError:
        break
proc.wait(timeout=10)
text = seen.decode("utf-8", "replace").replace("\r\n", "\n")
for piece in ["もるか> ", "= 8", "…> ", "x\nx\nx\n"]:
    if piece not in text:
        failures.append("terminal: %r missing in %r" % (piece, text))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
