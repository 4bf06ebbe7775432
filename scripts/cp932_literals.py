#!/usr/bin/env python3
"""Rewrites C++ sources so that their string and character literals hold
CP932 bytes written as octal escapes, for compilers that cannot take
-fexec-charset=CP932 (clang, used for fuzzing). Comments and code are left as
they are. Usage: cp932_literals.py SRC_DIR OUT_DIR"""
import os
import sys


def convert_literal(body):
    out = []
    for ch in body:
        if ord(ch) < 0x80:
            out.append(ch)
        else:
            for b in ch.encode('cp932'):
                out.append('\\%03o' % b)
    return ''.join(out)


def rewrite(text):
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(text[i:j])
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(text[i:j])
            i = j
        elif c in '"\'':
            # A raw string literal R"(...)" is kept as it is.
            if c == '"' and i > 0 and text[i - 1] == 'R':
                j = text.find(')"', i)
                out.append(text[i:j + 2])
                i = j + 2
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + convert_literal(text[i + 1:j]) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def main():
    src, dst = sys.argv[1], sys.argv[2]
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(root, name)
            target = os.path.join(dst, os.path.relpath(path, src))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(path, encoding='utf-8') as f:
                text = rewrite(f.read())
            if os.path.exists(target):
                with open(target, encoding='utf-8') as f:
                    if f.read() == text:
                        continue
            with open(target, 'w', encoding='utf-8') as f:
                f.write(text)


if __name__ == '__main__':
    main()
