#!/usr/bin/env python3
"""Fails when a source includes a header of a higher floor.

The sources are built in floors, each a library linked only downwards:

  base      byte-level text (Shift_JIS characters, literals, kana and width)
  platform  the Linux layer (encodings at the edges, paths, the registry store)
  core      the interpreter and the word API
  packaging containers and bundles
  words     the word families without Qt
  check     the script checker (moruka --check)
  archive   the archive words (libarchive, opened at their first use)
  sound     the sound words (SDL_mixer, opened at their first use; MML and its synthesiser)
  office    the spreadsheet and word-processor words (Office packages)
  debugger  the debugger's core and console face
  lsp       the language server (--lsp)
  net       the network words (in the Qt module; some files Qt-free)
  db        the database words (in the Qt module, on Qt SQL)
  gui       the Qt module
  app       the program

A file may include headers of its own floor and of the floors below it.
The files checked are the translation units of compile_commands.json that
lie under src/, and every header under src/.
Usage: check-floors.py BUILD_DIR [SOURCE_DIR]
"""
import json
import os
import re
import sys

FLOORS = ["base", "platform", "core", "packaging", "words", "check", "archive", "office", "sound", "debugger", "lsp", "net", "db", "gui", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/')


def floor_of(path, src):
    rel = os.path.relpath(path, src)
    top = rel.split(os.sep)[0]
    return FLOORS.index(top) if top in FLOORS else None


def files_to_check(build, src):
    with open(os.path.join(build, "compile_commands.json")) as f:
        units = {os.path.normpath(os.path.join(e["directory"], e["file"])) for e in json.load(f)}
    units = {u for u in units if u.startswith(src + os.sep)}
    for root, _, names in os.walk(src):
        units.update(os.path.join(root, n) for n in names if n.endswith((".h", ".inc")))
    return sorted(units)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    src = os.path.abspath(sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(__file__), "..", "src"))
    problems = []
    for path in files_to_check(build, src):
        own = floor_of(path, src)
        if own is None:
            problems.append("%s: not in a floor (%s)" % (os.path.relpath(path, src), ", ".join(FLOORS)))
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for n, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m and m.group(1) in FLOORS and FLOORS.index(m.group(1)) > own:
                    problems.append("%s:%d: the %s floor includes %s, a higher floor"
                                    % (os.path.relpath(path, src), n, FLOORS[own], line.strip()))
    for p in problems:
        print(p)
    print("check-floors: %d files above their floor" % len({p.split(":")[0] for p in problems}) if problems
          else "check-floors: every include stays on its floor or below")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
