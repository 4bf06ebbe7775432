#!/usr/bin/env python3
"""Writes the TextMate grammar of editors/vscode from the runtime's own word
list, so the editor knows exactly the built-in names the runtime has.

Usage: gen-vscode-grammar.py MORUKA [OUTPUT.json]   (default: the grammar in
editors/vscode/syntaxes; "-" prints it). tests/editors/grammar_words.py runs
it and fails when the committed grammar differs.
"""
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "editors", "vscode", "syntaxes", "moruka.tmLanguage.json")

# Words that steer the run: coloured as keywords rather than as commands.
CONTROL = ["もし", "ならば", "でなければ", "違えば", "繰り返す", "反復", "ループ", "条件分岐",
           "抜ける", "続ける", "戻る", "おわり", "終わり", "おわる", "終わる", "飛ぶ", "呼ぶ",
           "待機", "ここから", "ここまで", "そして"]
# A particle: one of these between a term and what follows, not inside a
# run of hiragana (so the な of ならば or the し of 見出し are not taken).
PARTICLES = ["から", "まで", "より", "って", "を", "に", "で", "と", "へ", "の", "が", "は"]
HIRAGANA = r"\p{Hiragana}"


def words(moruka):
    """(commands, variables) as `moruka --words` lists them."""
    out = subprocess.run([moruka, "--words"], check=True, capture_output=True).stdout.decode("utf-8")
    commands, variables = set(), set()
    for line in out.splitlines():
        cells = line.split("\t")
        if len(cells) < 4:
            continue  # the closing count line
        (commands if cells[1] == "命令" else variables).add(cells[0])
    return commands, variables


def alternation(names):
    """A regex alternation, longest name first so 表示 does not cut 表示色."""
    return "|".join(re.escape(n) for n in sorted(names, key=lambda n: (-len(n), n)))


def unless_longer(names, others):
    """names as an alternation that gives way where a longer name of the other
    kind starts (文字サイズ is a variable although 文字 is a command)."""
    longer = [o for o in others if any(o != n and o.startswith(n) for n in names)]
    guard = "(?!%s)" % alternation(longer) if longer else ""
    return guard + "(?:%s)" % alternation(names)


def grammar(commands, variables):
    expression = [
        {"include": "#comments"},
        {"include": "#strings"},
        {"include": "#numbers"},
        {"include": "#keywords"},
        {"include": "#builtins"},
        {"include": "#particles"},
        {"include": "#operators"},
    ]
    return {
        "$schema": "https://raw.githubusercontent.com/martinring/tmlanguage/master/tmlanguage.json",
        "name": "Moruka",
        "scopeName": "source.moruka",
        "fileTypes": ["mrk"],
        "patterns": [{"include": "#label"}] + expression,
        "repository": {
            "comments": {"patterns": [
                {"name": "comment.line.quote.moruka", "match": "['’＇].*$"},
                {"name": "comment.line.double-slash.moruka", "match": "[/／][/／].*$"},
                {"name": "comment.block.moruka", "begin": "[/／][*＊]", "end": "[*＊][/／]"},
                {"name": "comment.block.brace.moruka", "begin": "[{｛]", "end": "[}｝]"},
            ]},
            "strings": {"patterns": [
                # 「…」 and "…": escapes and {expression} inside; any double
                # quote closes them, as the runtime reads them.
                {"name": "string.quoted.double.kagi.moruka", "begin": "[「｢]", "end": "[」｣「｢\"]",
                 "patterns": [{"include": "#escape"}, {"include": "#embedded"}]},
                {"name": "string.quoted.double.moruka", "begin": "[\"”]", "end": "[\"”」｣「｢]",
                 "patterns": [{"include": "#escape"}, {"include": "#embedded"}]},
                # 『…』 and `…`: as written, no escapes.
                {"name": "string.quoted.other.raw.moruka", "begin": "[『`‘｀]", "end": "[』`‘｀]"},
                # @@X…X: raw up to the next X.
                {"name": "string.quoted.other.raw.at.moruka", "begin": "[@＠][@＠](.)", "end": "\\1"},
            ]},
            "escape": {"name": "constant.character.escape.moruka", "match": "\\\\."},
            "embedded": {
                "name": "meta.embedded.expression.moruka",
                "begin": "\\{", "end": "\\}",
                "beginCaptures": {"0": {"name": "punctuation.section.embedded.begin.moruka"}},
                "endCaptures": {"0": {"name": "punctuation.section.embedded.end.moruka"}},
                "patterns": [{"include": "#numbers"}, {"include": "#builtins"}, {"include": "#operators"}],
            },
            "numbers": {"patterns": [
                {"name": "constant.numeric.hex.moruka", "match": "[$＄][0-9A-Fa-f０-９Ａ-Ｆａ-ｆ]+"},
                {"name": "constant.numeric.moruka", "match": "[0-9０-９]+(?:[.．][0-9０-９]+)?"},
            ]},
            "label": {
                # *name or *name(?を,?で) at the start of a line.
                "match": "^\\s*([*＊])\\s*([^\\s(（'’/]+)\\s*(?:([(（])([^)）]*)([)）]))?",
                "captures": {
                    "1": {"name": "punctuation.definition.label.moruka"},
                    "2": {"name": "entity.name.function.label.moruka"},
                    "3": {"name": "punctuation.definition.parameters.begin.moruka"},
                    "4": {"name": "variable.parameter.pattern.moruka"},
                    "5": {"name": "punctuation.definition.parameters.end.moruka"},
                },
            },
            "keywords": {"patterns": [
                {"name": "keyword.control.moruka", "match": alternation(CONTROL)},
                {"name": "keyword.control.repeat.moruka", "match": "(?<=[0-9０-９)）])回"},
            ]},
            "builtins": {"patterns": [
                {"name": "variable.language.moruka", "match": "それ"},
                {"name": "support.function.builtin.moruka", "match": unless_longer(commands - set(CONTROL), variables)},
                {"name": "support.variable.builtin.moruka", "match": unless_longer(variables - {"それ"}, commands)},
            ]},
            "particles": {
                "name": "keyword.operator.particle.moruka",
                "match": "(?<!%s)(?:%s)(?!%s)" % (HIRAGANA, "|".join(PARTICLES), HIRAGANA),
            },
            "operators": {"patterns": [
                {"name": "keyword.operator.comparison.moruka", "match": "<>|>=|<=|==|=&|[<>=＜＞＝]"},
                {"name": "keyword.operator.arithmetic.moruka", "match": "[-+*/%^&＋－＊／％＆]"},
                {"name": "keyword.operator.index.moruka", "match": "[#＃]"},
                {"name": "punctuation.separator.moruka", "match": "[,、，]"},
                {"name": "punctuation.terminator.moruka", "match": "[。;；]"},
            ]},
        },
    }


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    commands, variables = words(sys.argv[1])
    text = json.dumps(grammar(commands, variables), ensure_ascii=False, indent=2) + "\n"
    out = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUT
    if out == "-":
        sys.stdout.write(text)
    else:
        with open(out, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
