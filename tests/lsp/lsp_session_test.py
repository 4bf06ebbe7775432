#!/usr/bin/env python3
"""One session with `moruka --lsp`, as an editor holds it: initialize, a
script opened with an unclosed literal (a diagnostic at its place), the same
script fixed (no diagnostic), completion, hover, definition, document
symbols, a malformed message and an unknown request (answered, the server
goes on), shutdown and exit (status 0). Each answer is checked.
Usage: lsp_session_test.py MORUKA
"""
import json
import subprocess
import sys

URI = "file:///tmp/%E4%BE%8B.mrk"  # /tmp/例.mrk
SCRIPT = """' 挨拶の例
合計=0
iを1から3まで繰り返す(合計=合計+i)
「{合計}」を表示
「太郎」を「こんにちは」で挨拶文
あいさつ
おわり

*あいさつ
  「ようこそ」を表示
  戻る

*挨拶文(?を,?で)
  名前をローカル変数
  名前に1番目の引数得る
  それ=「{名前}さん」
  戻る
"""
BROKEN = SCRIPT.replace("「{名前}さん」", "「{名前}さん", 1)

failures = []


def check(what, ok, got):
    if not ok:
        failures.append(f"{what}: got {json.dumps(got, ensure_ascii=False)[:600]}")


class Client:
    def __init__(self, moruka):
        self.proc = subprocess.Popen([moruka, "--lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.next_id = 0

    def write(self, body):
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.proc.stdin.flush()

    def send(self, method, params=None, request=True):
        message = {"jsonrpc": "2.0", "method": method}
        if params is not None:
            message["params"] = params
        if request:
            self.next_id += 1
            message["id"] = self.next_id
        self.write(json.dumps(message, ensure_ascii=False).encode("utf-8"))
        return self.next_id if request else None

    def read(self):
        length = None
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise EOFError("the server closed its output")
            line = line.strip()
            if not line:
                break
            name, _, value = line.partition(b":")
            if name.lower() == b"content-length":
                length = int(value)
        return json.loads(self.proc.stdout.read(length))

    def answer(self, id_):
        """The response to request id_ (notifications before it are kept)."""
        while True:
            message = self.read()
            if message.get("id") == id_ and "method" not in message:
                return message
            self.notes.append(message)

    def diagnostics(self):
        while True:
            message = self.read()
            if message.get("method") == "textDocument/publishDiagnostics":
                return message["params"]

    notes = []


def items_by_label(result):
    return {item["label"]: item for item in result["items"]}


def main():
    client = Client(sys.argv[1])
    init = client.answer(client.send("initialize", {"processId": None, "rootUri": None, "capabilities": {}}))
    caps = init.get("result", {}).get("capabilities", {})
    check("initialize: capabilities", caps.get("completionProvider") is not None and caps.get("hoverProvider")
          and caps.get("definitionProvider") and caps.get("documentSymbolProvider"), init)
    client.send("initialized", {}, request=False)

    # An unclosed 「 on line 16 (index 15), column 5: the runtime's own message.
    client.send("textDocument/didOpen", {"textDocument": {"uri": URI, "languageId": "moruka", "version": 1,
                                                          "text": BROKEN}}, request=False)
    diags = client.diagnostics()
    d = diags["diagnostics"]
    check("didOpen: one diagnostic at the opener", diags["uri"] == URI and len(d) == 1
          and d[0]["range"]["start"] == {"line": 15, "character": 5} and d[0]["severity"] == 1
          and "が対応していません" in d[0]["message"], diags)

    client.send("textDocument/didChange", {"textDocument": {"uri": URI, "version": 2},
                                           "contentChanges": [{"text": SCRIPT}]}, request=False)
    diags = client.diagnostics()
    check("didChange: fixed, no diagnostic", diags["diagnostics"] == [], diags)

    # Completion: built-in words with their patterns, the script's own names.
    res = client.answer(client.send("textDocument/completion", {"textDocument": {"uri": URI},
                                                                 "position": {"line": 3, "character": 0}}))
    items = items_by_label(res["result"])
    conv = items.get("文字コード変換", {})
    check("completion: a command with its pattern", "?の,?から,?へ" in conv.get("detail", "")
          and conv.get("documentation") == "AのBからCへ文字コード変換" and conv.get("kind") == 3, conv)
    check("completion: a system variable", items.get("文字サイズ", {}).get("kind") == 6, items.get("文字サイズ"))
    check("completion: the script's function", "?を,?で" in items.get("挨拶文", {}).get("detail", ""), items.get("挨拶文"))
    check("completion: the script's label", "ラベル" in items.get("あいさつ", {}).get("detail", ""), items.get("あいさつ"))
    check("completion: the script's variables", "変数" in items.get("合計", {}).get("detail", "")
          and "名前" in items and "i" in items, [k for k, v in items.items() if "変数 (" in v.get("detail", "")])
    check("completion: every built-in word", len(items) >= 660, len(items))

    # Hover over 表示 (line 3 「{合計}」を表示, columns 7-8) and over 挨拶文 (line 4).
    res = client.answer(client.send("textDocument/hover", {"textDocument": {"uri": URI},
                                                            "position": {"line": 3, "character": 8}}))
    value = (res.get("result") or {}).get("contents", {}).get("value", "")
    check("hover: a command's kind and pattern", "表示" in value and "命令" in value and "?と" in value
          and res["result"]["range"] == {"start": {"line": 3, "character": 7}, "end": {"line": 3, "character": 9}}, res)
    res = client.answer(client.send("textDocument/hover", {"textDocument": {"uri": URI},
                                                            "position": {"line": 4, "character": 14}}))
    value = (res.get("result") or {}).get("contents", {}).get("value", "")
    check("hover: the script's function", "挨拶文" in value and "?を,?で" in value and "13行目" in value, res)

    # Definition: 挨拶文 used on line 4 is defined on line 12 at column 1;
    # あいさつ on line 5 on line 8.
    res = client.answer(client.send("textDocument/definition", {"textDocument": {"uri": URI},
                                                                 "position": {"line": 4, "character": 13}}))
    check("definition: a function", res.get("result") == {"uri": URI, "range": {
        "start": {"line": 12, "character": 1}, "end": {"line": 12, "character": 4}}}, res)
    res = client.answer(client.send("textDocument/definition", {"textDocument": {"uri": URI},
                                                                 "position": {"line": 5, "character": 2}}))
    check("definition: a label", (res.get("result") or {}).get("range", {}).get("start") == {"line": 8, "character": 1},
          res)
    res = client.answer(client.send("textDocument/definition", {"textDocument": {"uri": URI},
                                                                 "position": {"line": 3, "character": 9}}))
    check("definition: none for a built-in word", res.get("result") is None and "error" not in res, res)

    # Document symbols: the label and the function, in order.
    res = client.answer(client.send("textDocument/documentSymbol", {"textDocument": {"uri": URI}}))
    symbols = [(s["name"], s["selectionRange"]["start"]["line"]) for s in res.get("result", [])]
    check("documentSymbol: labels and functions", symbols == [("あいさつ", 8), ("挨拶文", 12)], res)

    # A malformed message and an unknown request are answered; the session goes on.
    client.write(b"{not json")
    bad = client.read()
    check("malformed: a parse error", bad.get("error", {}).get("code") == -32700, bad)
    res = client.answer(client.send("workspace/unknownThing", {}))
    check("unknown request: method not found", res.get("error", {}).get("code") == -32601, res)

    res = client.answer(client.send("shutdown"))
    check("shutdown", "result" in res and res["result"] is None, res)
    client.send("exit", request=False)
    status = client.proc.wait(timeout=10)
    check("exit status after shutdown", status == 0, status)

    for f in failures:
        print(f)
    print(f"{len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
