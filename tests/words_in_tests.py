#!/usr/bin/env python3
"""Every built word is named in some test, or listed as exempt with a reason.

The built words are the commands that `moruka --words` marks 実装済み. A
test names a word when its name occurs in the code of a test:

  tests/scripts/**/*.mrk and tests/gui/cases/*.mrk  the script without its
        comments (as `moruka --prepared` leaves it: ' // /* */ { } removed);
  tests/unit/*.cpp  the string literals only (scripts and names a unit test
        runs; C++ comments do not count);
  tests/**/*.sh     shell fixtures (the scripts they write), without the
        lines that are shell comments;
  docs/guide.md     the mrk blocks the guide runner runs (the tutorial and
        the examples:begin/end regions), comments removed likewise.

An occurrence counts as the word only where it is not part of a longer
catalogue name at the same place: 線 inside 線描画 names 線描画, not 線;
最大化 inside 母艦最大化 names 母艦最大化. So an occurrence of W at i is
discarded when some longer name L of the catalogue (command or variable)
that contains W occurs in the same text over i .. i+len(W).

tests/words_without_tests.txt lists words that cannot be tested here, one a
line, a tab, then the reason. A listed word that is not built, or that a
test names after all, is reported too, so the list cannot go stale.

Usage: words_in_tests.py MORUKA SOURCE_DIR
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no cache beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from guide_examples import tutorial_blocks  # noqa: E402  (the guide runner's own regions)

CPP_STRING = re.compile(r'R"([^(\s]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"', re.S)


def catalogue(moruka):
    """(every catalogue name, the names of built commands)."""
    p = subprocess.run([moruka, "--words"], capture_output=True, check=True)
    names, built = [], []
    for line in p.stdout.decode("utf-8").splitlines():
        cols = line.split("\t")
        if len(cols) < 5:
            continue  # the closing count
        names.append(cols[0])
        if cols[1] == "命令" and cols[4] == "実装済み":
            built.append(cols[0])
    return names, built


def prepared(moruka, path):
    """A script's text without its comments, by the runtime's own preparation;
    the raw text when preparation fails (a test of an unclosed comment)."""
    p = subprocess.run([moruka, "--prepared", path], capture_output=True)
    if p.returncode == 0:
        return p.stdout.decode("utf-8", "replace")
    with open(path, "rb") as f:
        data = f.read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("cp932", "replace")


def test_texts(moruka, root):
    """The code of every test, one text per file or guide example."""
    texts = []
    scripts = glob.glob(os.path.join(root, "tests/scripts/**/*.mrk"), recursive=True)
    scripts += glob.glob(os.path.join(root, "tests/gui/cases/*.mrk"))
    for path in sorted(scripts):
        texts.append(prepared(moruka, path))
    for path in sorted(glob.glob(os.path.join(root, "tests/**/*.sh"), recursive=True)):
        with open(path, encoding="utf-8", errors="replace") as f:
            code = "".join(l for l in f if not l.lstrip().startswith("#"))
        texts.append(code)
    for path in sorted(glob.glob(os.path.join(root, "tests/unit/*.cpp"))):
        with open(path, encoding="utf-8") as f:
            code = f.read()
        strings = [m.group(2) if m.group(2) is not None else m.group(3) for m in CPP_STRING.finditer(code)]
        texts.append("\n".join(strings))
    guide = os.path.join(root, "docs/guide.md")
    with tempfile.TemporaryDirectory() as tmp:
        for tag, _, body, _ in tutorial_blocks(guide):
            if tag != "mrk":
                continue
            path = os.path.join(tmp, "example.mrk")
            with open(path, "w", encoding="utf-8") as f:
                f.write(body)
            texts.append(prepared(moruka, path))
    return texts


def covering_names(word, names):
    return [n for n in names if len(n) > len(word) and word in n]


def occurrences(text, name):
    i = text.find(name)
    while i >= 0:
        yield i
        i = text.find(name, i + 1)


def names_word(text, word, longer):
    """Whether text holds word at a place no longer name covers."""
    covered = set()
    for other in longer:
        for j in occurrences(text, other):
            for k in range(len(other) - len(word) + 1):
                if other.startswith(word, k):
                    covered.add(j + k)
    return any(i not in covered for i in occurrences(text, word))


def exempt_list(root):
    path = os.path.join(root, "tests/words_without_tests.txt")
    exempt, problems = {}, []
    if not os.path.exists(path):
        return exempt, problems
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip():
                continue
            word, _, reason = line.partition("\t")
            if not reason.strip():
                problems.append("words_without_tests.txt:%d: %s has no reason after a tab" % (number, word))
            exempt[word] = reason
    return exempt, problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    moruka, root = os.path.abspath(sys.argv[1]), sys.argv[2]
    names, built = catalogue(moruka)
    if not built:
        sys.exit("words_in_tests: `moruka --words` lists no built word")
    texts = test_texts(moruka, root)
    exempt, problems = exempt_list(root)
    untested = []
    for word in built:
        longer = covering_names(word, names)
        named = any(word in t and names_word(t, word, longer) for t in texts)
        if word in exempt:
            if named:
                problems.append("%s is listed as exempt but a test names it" % word)
        elif not named:
            untested.append(word)
    problems += ["%s is listed as exempt but is not a built word" % w for w in exempt if w not in built]
    if untested:
        problems.append("%d built words are named in no test: %s" % (len(untested), " ".join(untested)))
    for p in problems:
        print(p)
    print("%d built words, %d named in tests, %d exempt" % (len(built), len(built) - len(untested) - len(exempt),
                                                              len(exempt)))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
