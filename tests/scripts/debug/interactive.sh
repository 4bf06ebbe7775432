#!/usr/bin/env bash
# moruka -i: inputs run one at a time in one run. Piped: no prompt; a value
# (A*2) shows as "= value", as それ does after a sentence; a block reads on
# to an empty line; a label typed is defined, then called; an error prints
# and the run goes on with its variables; おわり ends (status 0). On a
# terminal the prompts show. Ctrl+C stops a running input.
set -u
exec /usr/bin/python3 - "$(realpath "$1")" <<'PY'
import os, pty, subprocess, sys, time

moruka = sys.argv[1]
env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
failures = []
INPUT = """A=5
A*2
もし、A=5ならば
  「はい」と言う
違えば
  「いいえ」と言う

*挨拶
  「こんにちは」と言う

挨拶
未定義の命令
A*2
「x」&(A+1)
Aを言う
「a
b」と言う
5に3を足す
おわり
「届かない」と言う
"""
run = subprocess.run([moruka, "-i"], input=INPUT.encode(), capture_output=True, env=env, timeout=30)
expected_out = "= 10\nはい\nこんにちは\n= 10\n= x6\n5\na\nb\n= 8\n"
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

# A piped -i maps no Qt library.
run = subprocess.run([moruka, "-i"], input="Aに「/proc/self/maps」を読む。Aの中で「libQt6Core」が何文字目\n".encode(),
                     capture_output=True, env=env, timeout=30)
if run.stdout != b"= 0\n":
    failures.append("maps: %r %r" % (run.stdout, run.stderr))

# Nor does a console run stepped with -linestop.
import tempfile
with tempfile.NamedTemporaryFile("wb", suffix=".mrk") as script:
    script.write("Aに「/proc/self/maps」を読む。Aの中で「libQt6Core」が何文字目。それを言う\n".encode("cp932"))
    script.flush()
    run = subprocess.run([moruka, "--console", "-linestop", script.name], input=b"c\n", capture_output=True,
                         env=env, timeout=30)
    if run.stdout != b"0\n":
        failures.append("-linestop maps: %r %r" % (run.stdout, run.stderr))

# Ctrl+C stops a running input; the next one runs.
import signal
proc = subprocess.Popen([moruka, "-i"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
proc.stdin.write("A=0\n「A>=0」でループ(A=A+1)\n".encode())
proc.stdin.flush()
time.sleep(1.5)
proc.send_signal(signal.SIGINT)
try:
    out, err = proc.communicate(input="A>0\n".encode(), timeout=20)
    if out.decode() != "= 1\n" or proc.returncode != 0:
        failures.append("Ctrl+C: %d %r %r" % (proc.returncode, out, err))
except subprocess.TimeoutExpired:
    proc.kill()
    failures.append("Ctrl+C: the loop went on")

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
