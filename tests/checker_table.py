#!/usr/bin/env python3
"""moruka --check: a table of scripts that must warn and scripts that must not,
then every script of tests/ and examples/ and every example of docs/guide.md,
whose findings must be exactly the known ones (real findings, listed below).
Then -w: the same warnings on standard error as the run reaches them, once
per place, and a UTF-8 file read while files are Shift_JIS; nothing changes
without -w. Last, --lsp gives the checker's warnings as diagnostics.

Usage: checker_table.py MORUKA SOURCE_DIR
"""
import json
import os
import re
import subprocess
import sys
import tempfile

# (script, [(line, column, part of the message)]); an empty list: no finding.
MUST_WARN = [
    ("もし、「無いファイル.txt」が存在するならば「ある」を表示\n", [(1, 4, "いつも真")]),
    ("点数=90\nもし、点数は、80以上ならば「合格」を表示\n", [(2, 4, "「Aが、5以上」")]),
    ("A=1\nもし、Aが5以上ならば「x」を表示\n", [(2, 4, "いつも真")]),
    ("もし、それが1ならば「x」を表示\n", [(1, 4, "いつも真")]),
    ("もし、「abc」ならば「x」を表示\n", [(1, 4, "文字列だけ")]),
    ("合計=0\n合計をを表示\n", [(2, 1, "もしかして 合計?")]),
    ("名前一覧=「a」\n名前一欄を表示\n", [(2, 1, "もしかして 名前一覧?")]),
    ("合計=1\nX=合系+1\nY=「a」&合系\n", [(2, 3, "もしかして 合計?"), (3, 7, "もしかして 合計?")]),
    ("X=「あ」い\n", [(1, 6, "「い」は使われません")]),
    ("Y=3 4\n", [(1, 5, "「4」は使われません")]),
    ("Z=「a」を大文字変換\n", [(1, 6, "使われません")]),
    ("3回(W=「a」b)\n", [(1, 9, "「b」は使われません")]),
    ("X=「彼は「はい」と言った」\nXを表示\n", [(1, 6, "「で文字列が終わります"), (1, 7, "使われません")]),
    ('X=「a"b"c」\n', [(1, 5, '"で文字列が終わります'), (1, 6, "「b\"c」」は使われません")]),
    ("Z=「abc」の文字数\n", [(1, 8, "「の文字数」は使われません")]),
    ("終了へ飛ぶ\n", [(1, 1, 'ラベル"終了"がありません')]),
    ("*開始\n「x」を表示\n開示へ飛ぶ\n", [(3, 1, "もしかして 開始?")]),
    ("無いを呼ぶ\n", [(1, 1, 'ラベル"無い"')]),
    ("表示=3\n", [(1, 1, '"表示"は"システム命令"で予約語')]),
    ("回数=1\n", [(1, 1, '"回数"は、読取専用')]),
    ("  行数は5\n", [(1, 3, '"行数"は"システム命令"で予約語')]),
    ("*対\n戻る\n対=1\n", [(3, 1, '"対"はラベル')]),
    ("*合算(?と,?を)\n戻る\n合算(1,2,3)\nX=合算(1)&合算()\n",
     [(3, 1, '"合算"は引数2個(?と,?を)で定義されていますが、3個'), (4, 9, "0個で呼ばれています")]),
    ("*合算(?と,?を)\n戻る\n1と2と3を合算\n", [(3, 7, '"合算"は引数2個(?と,?を)で定義されていますが、3個')]),
]

MUST_NOT_WARN = [
    "A=1\nもし、A=1ならば「x」を表示\n",
    "A=7\nもし、Aが、5以上ならば「x」を表示。違えば「y」を表示\n",
    "「a」が存在するか\nもし、それならば「ある」を表示\n",
    "もし、存在(「a」)ならば「ある」を表示\n",
    "もし、はいならば「x」を表示\n",
    "もし、1ならば「x」を表示\n",
    "A=2\nもし、(A+1)>2ならば「x」を表示\n",
    "X=「あ」&「い」\nX=「あ」&\n「い」\nXを表示\n",
    "A=1\nX=A+1\nY=(1+2)*3\nZ=-A\nXを表示\n",
    "X=今日\nY=大文字変換(「a」)\nZ=文字数(「a」)\n",
    "X=「彼は『はい』と言った」\nY=『a「b」c』\nZ=「a”b」\n",
    "*開始\n「x」を表示\n開始へ飛ぶ\n開始を呼ぶ\n",
    "*挨拶\n戻る\n*影\n  挨拶をローカル変数\n  挨拶=「shadowed」\n",
    "フォーム1をフォームとして作成\nフォーム1の閉じた時は「閉じた」\n*閉じた\n戻る\n",
    "エディタ1をエディタとして作成\nエディタを表示\n",
    "送信ボタン=1\n受信ボタンをボタンとして作成\n受信ボタンを表示\n",
    "(A=1)?(「y」と言う)違えば(「n」と言う)\n",
    "2回(R=回数)\nRを表示\n",
    "こんにちはを表示\n",
    "iを1から3まで繰り返す(iを表示)\n",
    "合計=0\n3回(合計=合計+回数)\n合計を表示\n",
    "A=「1,2」\nB=A#0#1\n",
    "終了不可能=1\n",
    "*合算(?と,?を)\n戻る\n合算(1,「a,b」)\nX=合算((1,2),2)\nY=合算(1)\n",
    "*合算(?と,?を)\n戻る\n1と2を合算\n3を合算\n「a」&「b」と(1+2)を合算\nAの長さと2を合算\n",
    "*合算(Aと,Bを)\n戻る\n1と2を合算\n",
]

# Info level: a variable assigned and never read, a label never reached.
MUST_NOTE = [
    ("合計=0\n「x」を表示\n", [(1, 1, '変数"合計"に代入していますが')]),
    ("A=1\nB=2\nAを表示\n", [(2, 1, '変数"B"')]),
    ("  名前は「太郎」\n", [(1, 3, '変数"名前"')]),
    ("「x」を表示\n終わる\n*後片付け\n「y」を表示\n", [(3, 1, 'ラベル"後片付け"はどこからも')]),
    ("主を呼ぶ\n終わる\n*主\n  「x」を表示\n  戻る\n*副\n  戻る\n", [(6, 1, 'ラベル"副"')]),
]

# Reads the notes must see, and labels reached other ways than by name.
MUST_NOT_NOTE = [
    "A=1\nAを表示\n",
    "A=1\n「値は{A}です」を表示\n",
    "A=1\nB=A+1\nBを表示\n",
    "A=1\nB=「A」\nBをもるかする\n",
    "A=1\n「lib.mrk」を取り込む\n",
    "A=1\n変数名列挙\n",
    "合計=1\nX=「合」&「計」\nXを計算\nX=「合」&「計」&「<3」\nXでループ(「x」を表示)\n",
    "合計=1\n(「合」&「計」)を呼ぶ\n",
    "それ=1\n終了不可能=1\n",
    "iを1から3まで繰り返す(「x」を表示)\n",
    "A=1\nB=A\nBを表示\nA=2\n",
    "「x」を表示\n*流れ込む\n「y」を表示\n",
    "終わる\n*開始\n戻る\n開始を呼ぶ\n",
    "終わる\n*押された\n戻る\nボタン1をボタンとして作成\nボタン1のクリックした時は「押された」\n",
    "ボタン1をボタンとして作成\n終わる\n*ボタン1クリック\n戻る\n",
    "終わる\n*母艦クリック\n戻る\n",
    "N=「一」\n「処理」&Nへ飛ぶ\n終わる\n*処理一\n終わる\n",
    "X=「甲」\nXへ飛ぶ\n終わる\n*甲\n終わる\n",
    "もし、1ならば\n  終わる\n*続き\n「x」を表示\n",
    "*関数甲\n  戻る\n*関数乙\n  戻る\n",
]

# Findings in the corpus that are real (the scripts show the faults on
# purpose, or are kept as they are for what they test): file, line, column.
KNOWN = {
    ("tests/scripts/core/core_array_kept_table.mrk", 3, 12),
    ("tests/scripts/core/core_array_kept_table.mrk", 3, 13),
    ("tests/scripts/core/core_array_kept_table.mrk", 28, 14),
    ("tests/scripts/core/core_array_kept_table.mrk", 28, 15),
    ("tests/scripts/core/core_err_call_missing.mrk", 1, 1),
    ("tests/scripts/core/core_err_jump_missing.mrk", 1, 1),
    ("tests/scripts/core/core_flow_conditions.mrk", 14, 4),
    ("tests/scripts/core/core_flow_conditions.mrk", 17, 4),
    ("tests/scripts/core/core_flow_conditions.mrk", 18, 4),
    ("tests/scripts/core/core_prep_label_taken.mrk", 3, 1),
    ("tests/scripts/core/core_prep_open_bquote.mrk", 2, 1),
    ("tests/scripts/core/core_prep_open_brace.mrk", 2, 1),
    ("tests/scripts/core/core_prep_open_dquote.mrk", 3, 1),
    ("tests/scripts/core/core_prep_open_raw.mrk", 3, 1),
    ("tests/scripts/core/core_stmt_binding.mrk", 15, 4),
    ("tests/scripts/core/core_stmt_err_command_assign.mrk", 1, 1),
    ("tests/scripts/core/core_stmt_err_label_assign.mrk", 1, 1),
    ("tests/scripts/core/core_stmt_err_readonly.mrk", 1, 1),
    ("tests/scripts/core/core_stmt_err_too_few.mrk", 2, 1),
    # Notes: the okurigana test assigns 行 only to show how it is read; the
    # debugger test's X is there to be looked at in the debugger.
    ("tests/scripts/core/core_reader_kanji_names.mrk", 5, 3),
    ("tests/scripts/debug/debug_error_debug.mrk", 2, 1),
    # docs/guide.md, by the first line of the example: the two faults the
    # guide shows on purpose.
    ("docs/guide.md: 行数は5", 1, 1),
    ("docs/guide.md: // いつも真 (always true): 文は値として読まれる", 2, 4),
}


def check(moruka, folder, files, json_out=False):
    args = [moruka, "--check"] + (["--json"] if json_out else []) + files
    p = subprocess.run(args, cwd=folder, capture_output=True, timeout=120)
    return p.returncode, p.stdout.decode("utf-8"), p.stderr.decode("utf-8", "replace")


def findings(moruka, folder, files):
    code, out, err = check(moruka, folder, files, json_out=True)
    items = json.loads(out)
    # Notes (info level) alone leave the status 0.
    if (code == 1) != any(x["severity"] != "note" for x in items) or code not in (0, 1):
        raise AssertionError("exit status %d with %d findings: %s" % (code, len(items), err))
    return items


def table(moruka):
    problems = []
    with tempfile.TemporaryDirectory() as d:
        for i, (script, want) in enumerate(MUST_WARN):
            name = "w%02d.mrk" % i
            with open(os.path.join(d, name), "w", encoding="utf-8") as f:
                f.write(script)
            got = [(x["line"], x["column"], x["message"]) for x in findings(moruka, d, [name])
                   if x["severity"] != "note"]
            ok = len(got) == len(want) and all(
                g[0] == w[0] and g[1] == w[1] and w[2] in g[2] for g, w in zip(got, want))
            if not ok:
                problems.append("must warn %r: want %r, got %r" % (script, want, got))
        for i, script in enumerate(MUST_NOT_WARN):
            name = "n%02d.mrk" % i
            with open(os.path.join(d, name), "w", encoding="utf-8") as f:
                f.write(script)
            got = [x for x in findings(moruka, d, [name]) if x["severity"] != "note"]
            if got:
                problems.append("must not warn %r: got %r" % (script, got))
        for i, (script, want) in enumerate(MUST_NOTE + [(s, []) for s in MUST_NOT_NOTE]):
            name = "i%02d.mrk" % i
            with open(os.path.join(d, name), "w", encoding="utf-8") as f:
                f.write(script)
            got = [(x["line"], x["column"], x["message"]) for x in findings(moruka, d, [name])
                   if x["severity"] == "note"]
            ok = len(got) == len(want) and all(
                g[0] == w[0] and g[1] == w[1] and w[2] in g[2] for g, w in zip(got, want))
            if not ok:
                problems.append("notes of %r: want %r, got %r" % (script, want, got))
        # The plain form: GCC's, one line per finding, exit status 1.
        code, out, _ = check(moruka, d, ["w00.mrk", "n00.mrk"])
        if code != 1 or not re.fullmatch(r"w00\.mrk:1:4: warning: .*いつも真.*\n", out):
            problems.append("plain form: %d %r" % (code, out))
        code, out, _ = check(moruka, d, ["n00.mrk"])
        if code != 0 or out:
            problems.append("clean script: %d %r" % (code, out))
        # A note alone: GCC's note form, exit status 0.
        code, out, _ = check(moruka, d, ["i00.mrk"])
        if code != 0 or not re.fullmatch(r'i00\.mrk:1:1: note: 変数"合計".*\n', out):
            problems.append("note form: %d %r" % (code, out))
    return problems


def guide_examples(source, folder):
    """Every mrk block of the guide as a file named by the line it starts on;
    the names with the first line of each, which names it in KNOWN."""
    lines = open(os.path.join(source, "docs", "guide.md"), encoding="utf-8").read().split("\n")
    names, i = {}, 0
    while i < len(lines):
        if lines[i].strip() == "```mrk":
            j = i + 1
            while j < len(lines) and lines[j].strip() != "```":
                j += 1
            name = "guide.md@%d" % (i + 2)
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write("\n".join(lines[i + 1:j]) + "\n")
            names[name] = lines[i + 1] if i + 1 < j else ""
            i = j
        i += 1
    return names


def corpus(moruka, source):
    scripts = []
    for top in ("tests", "examples"):
        for root, _, files in os.walk(os.path.join(source, top)):
            scripts += [os.path.relpath(os.path.join(root, n), source) for n in files if n.endswith(".mrk")]
    found = {(x["file"], x["line"], x["column"]): x["message"] for x in findings(moruka, source, sorted(scripts))}
    with tempfile.TemporaryDirectory() as d:
        examples = guide_examples(source, d)
        for x in findings(moruka, d, sorted(examples)):
            found[("docs/guide.md: " + examples[x["file"]], x["line"], x["column"])] = x["message"]
    problems = ["unexpected finding %s:%d:%d: %s" % (k + (v,)) for k, v in sorted(found.items()) if k not in KNOWN]
    problems += ["known finding gone: %s:%d:%d" % k for k in sorted(KNOWN - set(found))]
    return problems


RUN_SCRIPT = """「開始」を表示
X=「あ」い
Xを表示
2回(Y=3 4)
もし、「無いファイル.txt」が存在するならば「いつも」を表示
「u8.txt」を読む
「bom.txt」を読む
「sj.txt」を読む
2回(「u8.txt」を読む)
"""
RUN_OUT = "開始\nあ\nいつも\n"
RUN_WARNINGS = [
    "[注　意] w.mrk(2行目): 値の後ろの「い」は使われません",
    "[注　意] w.mrk(4行目): 値の後ろの「4」は使われません",
    "[注　意] w.mrk(5行目): 条件「「無いファイル.txt」が存在する」の文は実行されず",
    "[注　意] w.mrk(6行目): 読み込んだファイルはUTF-8ですが",
    "[注　意] w.mrk(7行目): 読み込んだファイルはUTF-8ですが",
    "[注　意] w.mrk(9行目): 読み込んだファイルはUTF-8ですが",
]


def run_warnings(moruka):
    problems = []
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "w.mrk"), "w", encoding="utf-8") as f:
            f.write(RUN_SCRIPT)
        with open(os.path.join(d, "u8.txt"), "w", encoding="utf-8") as f:
            f.write("あいう\n")
        with open(os.path.join(d, "bom.txt"), "wb") as f:
            f.write(b"\xef\xbb\xbfabc\n")
        with open(os.path.join(d, "sj.txt"), "wb") as f:
            f.write("あいう\n".encode("cp932"))
        # With --files=utf8 a UTF-8 file is what the run expects.
        for opts, want in (([], []), (["-w"], RUN_WARNINGS), (["-w", "--files=utf8"], RUN_WARNINGS[:3])):
            p = subprocess.run([moruka, "--console"] + opts + ["w.mrk"], cwd=d, capture_output=True, timeout=60)
            out, err = p.stdout.decode("utf-8"), p.stderr.decode("utf-8").splitlines()
            if p.returncode != 0 or out != RUN_OUT:
                problems.append("%s: status %d, output %r" % (opts, p.returncode, out))
            if len(err) != len(want) or not all(e.startswith(w) for e, w in zip(err, want)):
                problems.append("%s: standard error %r, want %r" % (opts, err, want))
    return problems


def lsp_frame(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def lsp_findings(moruka):
    """--lsp: the checker's warnings are diagnostics of an opened script, its
    notes diagnostics of severity Information."""
    text = "合計=0\n合計をを表示\nX=「あ」い\n"
    session = [
        {"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}},
        {"jsonrpc": "2.0", "method": "initialized", "params": {}},
        {"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
            "uri": "file:///tmp/check.mrk", "languageId": "moruka", "version": 1, "text": text}}},
        {"jsonrpc": "2.0", "id": 2, "method": "shutdown"},
        {"jsonrpc": "2.0", "method": "exit"},
    ]
    p = subprocess.run([moruka, "--lsp"], input=b"".join(lsp_frame(m) for m in session), capture_output=True,
                       timeout=60)
    out = p.stdout.decode("utf-8")
    diagnostics = []
    for body in re.split(r"Content-Length: \d+\r\n\r\n", out):
        if body and json.loads(body).get("method") == "textDocument/publishDiagnostics":
            diagnostics = json.loads(body)["params"]["diagnostics"]
    got = [(d["range"]["start"]["line"], d["range"]["start"]["character"], d["severity"], d["message"])
           for d in diagnostics]
    want = [(1, 0, 2, "もしかして 合計?"), (2, 0, 3, '変数"X"'), (2, 5, 2, "「い」は使われません")]
    if len(got) != len(want) or not all(g[:3] == w[:3] and w[3] in g[3] for g, w in zip(got, want)):
        return ["lsp diagnostics %r, want %r" % (got, want)]
    return []


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    moruka, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = table(moruka) + corpus(moruka, source) + run_warnings(moruka) + lsp_findings(moruka)
    for p in problems:
        print(p)
    print("%d problems; %d must-warn, %d must-not-warn scripts" % (len(problems), len(MUST_WARN), len(MUST_NOT_WARN)))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
