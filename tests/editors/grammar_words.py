#!/usr/bin/env python3
"""The committed editor grammar must be what scripts/gen-vscode-grammar.py
makes from the runtime's word list today: a word added to the catalogue (or
a change to the generator) without regenerating the grammar fails here.
Usage: grammar_words.py MORUKA SOURCE_DIR
"""
import subprocess
import sys

moruka, root = sys.argv[1], sys.argv[2]
made = subprocess.run([sys.executable, f"{root}/scripts/gen-vscode-grammar.py", moruka, "-"],
                      check=True, capture_output=True, text=True).stdout
with open(f"{root}/editors/vscode/syntaxes/moruka.tmLanguage.json", encoding="utf-8") as f:
    kept = f.read()
if made != kept:
    sys.exit("editors/vscode/syntaxes/moruka.tmLanguage.json is out of date: "
             "run scripts/gen-vscode-grammar.py build/moruka")
print("the grammar knows every built-in word")
