#!/usr/bin/env python3
"""A small Debug Adapter Protocol client for the tests of `moruka --dap`.

Usage: dap_client.py MORUKA WORKDIR [SESSION…]
Runs the sessions below (by default the console ones) against the adapter;
prints what went wrong and exits 1 when anything did.
"""
import json
import os
import queue
import subprocess
import sys
import threading
import time

MORUKA, WORK = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)
    return ok


def frame(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Adapter:
    def __init__(self, env=None):
        self.proc = subprocess.Popen([MORUKA, "--dap"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env)
        self.messages = queue.Queue()
        self.seq = 0
        self.outputs = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            self._read_frames()
        except (ValueError, OSError):  # the test closed the adapter's output
            self.messages.put(None)

    def _read_frames(self):
        out = self.proc.stdout
        while True:
            length = None
            while True:
                line = out.readline()
                if not line:
                    self.messages.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                if line.lower().startswith(b"content-length:"):
                    length = int(line.split(b":")[1])
            self.messages.put(json.loads(out.read(length)))

    def send_raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def request(self, command, arguments=None, wait=True):
        self.seq += 1
        self.send_raw(frame({"seq": self.seq, "type": "request", "command": command, "arguments": arguments or {}}))
        return self.response(self.seq) if wait else self.seq

    def next_message(self, timeout):
        message = self.messages.get(timeout=timeout)
        if message and message.get("type") == "event" and message["event"] == "output":
            self.outputs.append(message["body"])
        return message

    def response(self, seq, timeout=10):
        end = time.time() + timeout
        while True:
            message = self.next_message(end - time.time())
            if message is None:
                raise RuntimeError("the adapter ended")
            if message.get("type") == "response" and message.get("request_seq") == seq:
                return message

    def event(self, name, timeout=10):
        end = time.time() + timeout
        while True:
            message = self.next_message(max(0.01, end - time.time()))
            if message is None:
                raise RuntimeError("the adapter ended waiting for " + name)
            if message.get("type") == "event" and message["event"] == name:
                return message["body"]

    def stdout(self):
        return "".join(o["output"] for o in self.outputs if o["category"] == "stdout")

    def finish(self, timeout=10):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return "hung"


def script(name, text):
    path = os.path.join(WORK, name)
    with open(path, "wb") as f:
        f.write(text.encode("cp932"))
    return path


def long_script():
    # 100 s of output, a line every 0.1 s.
    return script("long.mrk", "1000回\n  サブ\nおわり\n*サブ\n  「あ」を表示\n  0.1秒待つ\n  戻る\n")


def start(adapter, program, breakpoints=(), **launch):
    check(adapter.request("initialize", {"adapterID": "moruka"})["success"], "initialize")
    adapter.event("initialized")
    adapter.request("launch", dict(program=program, **launch))
    answer = adapter.request("setBreakpoints", {"source": {"path": program},
                                                "breakpoints": [{"line": n} for n in breakpoints]})
    check([b["line"] for b in answer["body"]["breakpoints"]] == list(breakpoints), "setBreakpoints: %s" % answer)
    adapter.request("configurationDone")


def top(adapter):
    frames = adapter.request("stackTrace", {"threadId": 1})["body"]["stackFrames"]
    return frames


def variables(adapter, reference):
    return {v["name"]: v for v in adapter.request("variables", {"variablesReference": reference})["body"]["variables"]}


def stepping():
    program = script("steps.mrk", "\n".join([
        "Dは「x=1\\ny=2」",        # 1
        "Dを辞書として扱う。A=1",  # 2
        "「三」を表示",            # 3
        "「四」を表示",            # 4
        "サブ",                    # 5
        "「六」を表示",            # 6
        "「待つ」を表示",          # 7
        "10秒待つ",                # 8
        "「終わり」を表示",        # 9
        "おわり",                  # 10
        "*サブ",                   # 11
        "  「サブ」を表示",        # 12
        "  戻る",                  # 13
    ]) + "\n")
    a = Adapter()
    start(a, program, breakpoints=[3], console=True)
    stop = a.event("stopped")
    check(stop["reason"] == "breakpoint", "stopped at the breakpoint: %s" % stop)
    frames = top(a)
    check(frames[0]["line"] == 3 and frames[0]["source"]["name"] == "steps.mrk", "line 3: %s" % frames[0])
    scopes = a.request("scopes", {"frameId": 0})["body"]["scopes"]
    check(len(scopes) == 3, "three scopes: %s" % scopes)
    globals_ = variables(a, scopes[1]["variablesReference"])
    check(globals_.get("A", {}).get("value") == "1", "A=1: %s" % globals_.get("A"))
    d = globals_.get("D", {})
    check(d.get("variablesReference", 0) > 0, "D expands: %s" % d)
    if d.get("variablesReference"):
        keys = variables(a, d["variablesReference"])
        check({k: v["value"] for k, v in keys.items()} == {"x": "1", "y": "2"}, "D's keys: %s" % keys)
    system = variables(a, scopes[2]["variablesReference"])
    check("A" not in system and len(system) > 10, "system variables apart: %d" % len(system))

    a.request("next", {"threadId": 1})
    a.event("stopped")
    check(top(a)[0]["line"] == 4, "next: line 4")
    a.request("next", {"threadId": 1})
    a.event("stopped")
    check(top(a)[0]["line"] == 5, "next: line 5")
    a.request("stepIn", {"threadId": 1})
    a.event("stopped")
    frames = top(a)
    check([f["line"] for f in frames] == [12, 5], "stepIn: in the label, called from line 5: %s" % frames)
    a.request("stepOut", {"threadId": 1})
    a.event("stopped")
    frames = top(a)
    check(len(frames) == 1 and frames[0]["line"] == 6, "stepOut: line 6: %s" % frames)
    value = a.request("evaluate", {"expression": "A+1", "frameId": 0})
    check(value["body"]["result"] == "2", "evaluate A+1: %s" % value)
    check(a.request("evaluate", {"expression": "1/0+", "frameId": 0})["success"], "an expression's error is its value")
    hover = a.request("evaluate", {"expression": "A", "context": "hover"})
    check(hover["success"] and hover["body"]["result"] == "1", "hover over A: %s" % hover)
    check(not a.request("evaluate", {"expression": "おわり", "context": "hover"})["success"], "a hover runs nothing")

    a.request("continue", {"threadId": 1})
    deadline = time.time() + 10
    while "待つ" not in a.stdout() and time.time() < deadline:
        a.next_message(10)
    time.sleep(0.3)  # well inside 待つ
    asked = time.time()
    a.request("pause", {"threadId": 1})
    stop = a.event("stopped", timeout=5)
    took = time.time() - asked
    check(stop["reason"] == "pause" and took < 0.5, "pause during 待つ: %s after %.2f s" % (stop, took))
    check(top(a)[0]["line"] == 8, "paused on the 待つ line")
    a.request("continue", {"threadId": 1})
    exited = a.event("exited", timeout=20)
    a.event("terminated")
    check(exited["exitCode"] == 0, "exit code 0: %s" % exited)
    check(a.stdout() == "三\n四\nサブ\n六\n待つ\n終わり\n", "output events: %r" % a.stdout())
    a.request("disconnect")
    check(a.finish() == 0, "adapter ends after disconnect")


def start_up():
    # A console script under --dap maps no Qt, its questions read the end of
    # input, its errors come as stderr output.
    program = script("maps.mrk", "\n".join([
        "Aに「/proc/self/maps」を読む。",
        "Aの中で「libQt6Core」が何文字目。もし、それ=0ならば「Qtなし」と表示。違えば「Qtあり」と表示。",
        "「名前は？」と尋ねる",  # standard input is at its end, not the protocol's
        "「[{それ}]」を表示",
        "10を待つ",  # 待つ needs 秒: an error
    ]) + "\n")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    a = Adapter(env)
    start(a, program, stopOnEntry=True)
    stop = a.event("stopped")
    check(stop["reason"] == "entry" and top(a)[0]["line"] == 1, "stop on entry: %s" % stop)
    a.request("continue", {"threadId": 1})
    exited = a.event("exited")
    check(a.stdout() == "Qtなし\n名前は？\n[]\n", "no Qt under --dap, questions at end of input: %r" % a.stdout())
    errors = "".join(o["output"] for o in a.outputs if o["category"] == "stderr")
    check("maps.mrk(5行目)" in errors and exited["exitCode"] == 1, "an error as stderr output: %r %s" % (errors, exited))
    check(a.finish() == 0, "adapter ends at the end of input")


def no_debug():
    # noDebug runs past breakpoints; disconnect still ends a long run.
    program = script("nodebug.mrk", "「一」を表示\n「二」を表示\n")
    a = Adapter()
    start(a, program, breakpoints=[2], console=True, noDebug=True)
    check(a.event("exited")["exitCode"] == 0 and a.stdout() == "一\n二\n", "noDebug: %r" % a.stdout())
    a.request("disconnect")
    check(a.finish() == 0, "noDebug: the adapter ends")
    a = Adapter()
    start(a, long_script(), console=True, noDebug=True)
    a.event("output")
    check(a.request("disconnect")["success"], "noDebug: disconnect during the run")
    check(a.finish(timeout=5) == 0, "noDebug: disconnect ends the run")


def broken():
    cases = [
        ("2 GiB length", b"Content-Length: 2147483648\r\n\r\n{}"),
        ("truncated frame", b"Content-Length: 100\r\n\r\n{\"seq\":1"),
        ("a header line without end", b"x" * 100000),
    ]
    for what, data in cases:
        a = Adapter()
        try:
            a.send_raw(data)
        except BrokenPipeError:
            pass
        check(a.finish(timeout=5) == 0, what + ": the adapter ends cleanly")
    # Invalid JSON and a request that is no object get error responses; the session goes on.
    a = Adapter()
    a.send_raw(b"Content-Length: 5\r\n\r\n{abc}" + frame([1, 2]) + frame({"seq": "x", "command": 5}))
    for what in ("invalid JSON", "an array", "a command that is no text"):
        message = a.next_message(5)
        check(message and message.get("type") == "response" and message["success"] is False, what + ": %s" % message)
    check(a.request("initialize")["success"], "initialize after broken requests")
    check(not a.request("evaluate", {"expression": "1"})["success"], "evaluate without a run fails")
    check(not a.request("variables", {"variablesReference": "x"})["success"], "variables without a run fails")
    check(a.finish() == 0, "ends at the end of input")
    # A client that goes away during a long run ends the run and the adapter
    # (a bare client: nothing reads the adapter's output).
    program = long_script()
    proc = subprocess.Popen([MORUKA, "--dap"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    proc.stdin.write(frame({"seq": 1, "type": "request", "command": "launch",
                            "arguments": {"program": program, "console": True}}) +
                     frame({"seq": 2, "type": "request", "command": "configurationDone"}))
    proc.stdin.flush()
    time.sleep(0.5)
    proc.stdout.close()
    proc.stdin.close()
    try:
        check(proc.wait(timeout=5) == 0, "the client gone during a run: exit status")
    except subprocess.TimeoutExpired:
        proc.kill()
        check(False, "the client gone during a run: the adapter hangs")


def window():
    # A window run (on the display the caller gives) waiting in its event
    # loop: a pause stops it there, evaluation sees its variables, and
    # disconnect ends it.
    program = script("window.mrk", "「窓」を表示\nA=1\n待機\n")
    a = Adapter()
    start(a, program, breakpoints=[2])
    check(a.event("stopped")["reason"] == "breakpoint", "window: stopped at the breakpoint")
    check(top(a)[0]["line"] == 2, "window: line 2")
    a.request("continue", {"threadId": 1})
    time.sleep(1)  # waiting for events
    asked = time.time()
    a.request("pause", {"threadId": 1})
    stop = a.event("stopped", timeout=5)
    check(stop["reason"] == "pause" and time.time() - asked < 0.5, "window: pause while waiting: %s" % stop)
    check(a.request("evaluate", {"expression": "A+1"})["body"]["result"] == "2", "window: evaluate")
    a.request("disconnect")
    check(a.finish() == 0, "window: the adapter ends after disconnect")
    errors = "".join(o["output"] for o in a.outputs if o["category"] == "stderr")
    check("console" not in errors, "window: ran in a window: %r" % errors)


sessions = {f.__name__: f for f in (stepping, start_up, no_debug, broken, window)}
for session in [sessions[n] for n in sys.argv[3:]] or (stepping, start_up, no_debug, broken):
    try:
        session()
    except Exception as e:  # a session that broke off is a failure, the others still run
        check(False, "%s: %r" % (session.__name__, e))
sys.exit(1 if failures else 0)
