#!/usr/bin/env python3
"""How long `moruka --lsp` takes to answer a completion request in a
2,000-line script (the median of 50, after the document is open). A
benchmark to run by hand, not a test: bench/lsp_completion.py build/moruka
"""
import json
import statistics
import subprocess
import sys
import time

proc = subprocess.Popen([sys.argv[1] if len(sys.argv) > 1 else "build/moruka", "--lsp"],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)


def send(message):
    body = json.dumps(message, ensure_ascii=False).encode("utf-8")
    proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    proc.stdin.flush()


def read():
    length = 0
    while (line := proc.stdout.readline().strip()):
        if line.lower().startswith(b"content-length"):
            length = int(line.split(b":")[1])
    return json.loads(proc.stdout.read(length))


lines = []
for i in range(500):
    lines += [f"*ラベル{i}(?を,?で)", f"  値{i}=「{{合計}}」&{i}", "  「あ」を表示", "  戻る"]
send({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}})
read()
send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
      "params": {"textDocument": {"uri": "file:///bench.mrk", "text": "\n".join(lines)}}})
read()
times = []
for n in range(50):
    start = time.perf_counter()
    send({"jsonrpc": "2.0", "id": 10 + n, "method": "textDocument/completion",
          "params": {"textDocument": {"uri": "file:///bench.mrk"}, "position": {"line": 1000, "character": 3}}})
    items = len(read()["result"]["items"])
    times.append((time.perf_counter() - start) * 1000)
send({"jsonrpc": "2.0", "id": 99, "method": "shutdown"})
read()
send({"jsonrpc": "2.0", "method": "exit"})
proc.wait()
print(f"completion in a {len(lines)}-line script: median {statistics.median(times):.1f} ms, "
      f"slowest {max(times):.1f} ms ({items} items)")
