#!/usr/bin/env python3
"""Runs the examples of docs/guide.md, so guide and runtime cannot drift apart.

The tutorial lies between the lines "<!-- tutorial:begin -->" and
"<!-- tutorial:end -->", and family sections mark their examples with
"<!-- examples:begin -->" and "<!-- examples:end -->". Every fenced block
tagged `mrk` there is a script;
the blocks right after it give what it needs and what it must do:

  ```file NAME   a file the script finds beside it (UTF-8 in the guide; written
                 as Shift_JIS unless NAME ends in .utf8, which is dropped)
  ```in          standard input
  ```env         NAME=VALUE lines added to the run's environment
  ```text        the exact standard output (required, may be empty)
  ```err         the exact standard error; the run must then exit with 1

Each script runs as sample.mrk in a fresh folder with `moruka --console`.
Usage: guide_examples.py MORUKA GUIDE.md
"""
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\S*)(?:[ \t]+(\S+))?[ \t]*$")


def checked_regions(lines):
    """(begin, end) line indexes of every region whose examples are run: the
    tutorial, and each family section between "<!-- examples:begin -->" and
    "<!-- examples:end -->"."""
    regions, start = [], None
    for i, line in enumerate(lines):
        if line in ("<!-- tutorial:begin -->", "<!-- examples:begin -->"):
            start = i
        elif line in ("<!-- tutorial:end -->", "<!-- examples:end -->") and start is not None:
            regions.append((start, i))
            start = None
    return regions


def unclosed_fences(lines):
    """Line numbers of fences that never close. A closing fence is a bare ```;
    a tagged fence met inside a block means the block before it was left
    open, and from there on every viewer shows prose as code."""
    problems, open_at = [], None
    for i, line in enumerate(lines):
        if not line.startswith("```"):
            continue
        if open_at is None:
            open_at = i + 1
        elif line.strip() == "```":
            open_at = None
        else:
            problems.append(open_at)
            open_at = i + 1
    if open_at is not None:
        problems.append(open_at)
    return problems


def tutorial_blocks(path):
    """(tag, argument, body, line) of each fenced block in the checked regions."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    unclosed = unclosed_fences(lines)
    if unclosed:
        sys.exit("guide_examples: code fences never closed, opened at lines %s"
                 % ", ".join(map(str, unclosed)))
    regions = checked_regions(lines)
    if not regions:
        sys.exit("guide_examples: no tutorial markers in " + path)
    blocks = []
    for begin, end in regions:
        i = begin
        while i < end:
            m = FENCE.match(lines[i])
            if not m:
                i += 1
                continue
            j = i + 1
            while j < end and lines[j] != "```":
                j += 1
            if j >= end:
                sys.exit("guide_examples: unclosed block at line %d" % (i + 1))
            body = "\n".join(lines[i + 1:j])
            blocks.append((m.group(1), m.group(2), body + "\n" if body else "", i + 1))
            i = j + 1
        blocks.append(("", None, "", end))  # a region's end ends its last example
    return blocks


def examples(blocks):
    """Groups each mrk block with the blocks that follow it."""
    out, current = [], None
    for tag, arg, body, line in blocks:
        if tag == "mrk":
            current = {"script": body, "line": line, "files": [], "in": "", "env": "", "text": None, "err": None}
            out.append(current)
        elif tag in ("file", "in", "env", "text", "err"):
            if current is None:
                sys.exit("guide_examples: a %s block before any script (line %d)" % (tag, line))
            if tag == "file":
                current["files"].append((arg, body))
            else:
                current[tag] = body
        else:
            current = None  # any other block ends the example
    return out


def run(moruka, ex):
    with tempfile.TemporaryDirectory() as tmp:
        home = os.path.join(tmp, "home")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home + "/.local/share",
                   XDG_CONFIG_HOME=home + "/.config", MORUKA_REGISTRY=home + "/registry.db",
                   QT_QPA_PLATFORM="offscreen")
        env.update(line.split("=", 1) for line in ex["env"].splitlines() if "=" in line)
        os.makedirs(env["XDG_DATA_HOME"])
        os.makedirs(env["XDG_CONFIG_HOME"])
        work = os.path.join(tmp, "work")
        os.makedirs(work)
        for name, body in ex["files"]:
            data = body.encode("utf-8") if name.endswith(".utf8") else body.encode("cp932")
            with open(os.path.join(work, name[:-5] if name.endswith(".utf8") else name), "wb") as f:
                f.write(data)
        with open(os.path.join(work, "sample.mrk"), "w", encoding="utf-8") as f:
            f.write(ex["script"])
        p = subprocess.run([moruka, "--console", "sample.mrk"], cwd=work, env=env, input=ex["in"].encode(),
                           capture_output=True, timeout=60)
        out = p.stdout.decode("utf-8", "replace")
        err = "".join(l for l in p.stderr.decode("utf-8", "replace").splitlines(True)
                      if not l.startswith("This plugin does not support"))
        problems = []
        if out != ex["text"]:
            problems.append("standard output:\n--- expected\n%s--- got\n%s" % (ex["text"], out))
        want_err = ex["err"] or ""
        if err != want_err:
            problems.append("standard error:\n--- expected\n%s--- got\n%s" % (want_err, err))
        want_status = 1 if ex["err"] is not None else 0
        if p.returncode != want_status:
            problems.append("exit status %d, expected %d" % (p.returncode, want_status))
        return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    moruka, guide = os.path.abspath(sys.argv[1]), sys.argv[2]
    exs = examples(tutorial_blocks(guide))
    if not exs:
        sys.exit("guide_examples: the tutorial has no examples")
    failed = 0
    for ex in exs:
        if ex["text"] is None:
            print("example at line %d: no ```text block with its output" % ex["line"])
            failed += 1
            continue
        problems = run(moruka, ex)
        if problems:
            failed += 1
            print("example at line %d fails:\n%s" % (ex["line"], "\n".join(problems)))
    print("%d passed, %d failed" % (len(exs) - failed, failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
