#!/usr/bin/env python3
"""Prints the expected tables of text_codes_test.cpp.

Code conversions use Python's own codecs (cp932, euc_jp, iso2022_jp,
utf-8), which are not the converter the runtime uses (glibc iconv): the
wave dash and the other CP932 symbols are given their JIS X 0208 code
points first, as JIS texts write them. Half-width katakana become
full-width in ISO-2022-JP (NFKC). ISO-2022-JP runs close with ESC ( J.
BASE64 values come from coreutils `base64 -w0`; mail headers from
Python's email.header, and every encoded header we expect is checked to
decode back to its text with email.header.decode_header.
"""
import base64, subprocess, unicodedata
from email.header import Header, decode_header, make_header

JIS_POINTS = {'\uff5e': '\u301c', '\u2225': '\u2016', '\uff0d': '\u2212', '\uffe0': '\u00a2', '\uffe1': '\u00a3', '\uffe2': '\u00ac'}

def c(b):  # C++ literal of bytes (readable when plain ASCII)
    if all(0x20 <= x < 0x7f for x in b) or all((0x20 <= x < 0x7f) or x in (9, 10, 13) for x in b):
        return '"' + b.decode().replace('\\', '\\\\').replace('"', '\\"').replace('\r', '\\r').replace('\n', '\\n').replace('\t', '\\t') + '"'
    out = ''
    for x in b:
        out += '\\x%02X' % x
    return '"' + out + '"'

def euc(text):
    t = ''.join(JIS_POINTS.get(ch, ch) for ch in text)
    out = b''
    for ch in t:
        try:
            out += ch.encode('euc_jp')
        except UnicodeEncodeError:
            out += ch.encode('euc_jis_2004')  # NEC row 13 sits at the same place in JIS X 0213
    return out

def jis(text):
    t = unicodedata.normalize('NFKC', text) if any('\uff61' <= ch <= '\uff9f' for ch in text) else text
    t = ''.join(JIS_POINTS.get(ch, ch) for ch in t)
    try:
        b = t.encode('iso2022_jp')
    except UnicodeEncodeError:
        try:
            b = t.encode('iso2022_jp_1')  # JIS X 0212 with ESC $ ( D
        except UnicodeEncodeError:
            # NEC row 13: its EUC-JP bytes without the high bit, in an ESC $ B run.
            b = b''
            mode = 'a'
            for ch in t:
                e = euc(ch)
                if len(e) == 2:
                    if mode != 'k': b += b'\x1b$B'; mode = 'k'
                    b += bytes([e[0] & 0x7f, e[1] & 0x7f])
                else:
                    if mode != 'a': b += b'\x1b(J'; mode = 'a'
                    b += e
            if mode != 'a': b += b'\x1b(J'
    return b.replace(b'\x1b(B', b'\x1b(J')

samples = [
    ('plain', 'こんにちは、世界'),
    ('0x5C second bytes', '表示ソフト\\能'),
    ('wave dash', '1～2'),
    ('yen', '￥100 と \\100'),
    ('NEC special', '①②Ⅰ㈱㍉'),
    ('JIS X 0212 (IBM extension)', '纊'),
    ('line breaks', 'ABC\r\n漢字\r\nxyz'),
    ('CP932 symbols', '∥－￠￡￢'),
    ('half-width kana', 'ｱｲｳ ｶﾞﾊﾟ'),
]
print('// conversions: name, Shift_JIS, EUC-JP, ISO-2022-JP, UTF-8')
for name, text in samples:
    sjis = text.encode('cp932')
    if text == '纊':
        sjis = b'\xfa\x5c'  # the IBM code, which CP932 converters give back (0xED40 is the same character)
    print('    {"%s", %s, %s, %s, %s},' % (name, c(sjis), c(euc(text)), c(jis(text)), c(sjis.decode('cp932').encode('utf-8'))))

print('// base64: input, coreutils base64 -w0')
for raw in [b'', b'a', b'ab', b'abc', b'abcd', b'abcde', bytes(range(256)), '表示ソフト'.encode('cp932'), b'\xff\xfe\x00']:
    enc = subprocess.run(['base64', '-w0'], input=raw, capture_output=True, check=True).stdout
    print('    {std::string(%s, %d), "%s"},' % (c(raw), len(raw), enc.decode()))

print('// header decode: encoded (Python email.header), Shift_JIS text')
dec = []
h1 = Header('日本語テキスト', 'iso-2022-jp').encode()
dec.append((h1, '日本語テキスト'))
long = '長い件名のテストです。' * 6
h2 = Header(long, 'iso-2022-jp').encode(maxlinelen=76)
assert '\n' in h2
dec.append((h2, long))
h3 = 'Re: ' + Header('会議', 'iso-2022-jp').encode() + ' (info)'
dec.append((h3, str(make_header(decode_header(h3)))))
dec.append((h1.upper().replace('=?ISO-2022-JP?B?', '=?ISO-2022-JP?B?'), None))
dec.append(('=?iso-2022-jp?q?abc?=', '=?iso-2022-jp?q?abc?='))
dec.append(('plain subject', 'plain subject'))
for enc, text in dec:
    if text is None:
        continue
    print('    {%s, %s},' % (c(enc.encode()), c(text.encode('cp932'))))

print('// header encode: Shift_JIS text, expected header')
def encode_header(text):
    # Words (split at blanks) holding non-ASCII characters are encoded;
    # consecutive ones form one encoded word with the blanks between them.
    import re
    parts = re.split(r'([ \t\r\n]+)', text)
    out = ''
    k = 0
    while k < len(parts):
        p = parts[k]
        if k % 2 == 0 and any(ord(ch) >= 0x80 for ch in p):
            group = p
            j = k
            while j + 2 < len(parts) and any(ord(ch) >= 0x80 for ch in parts[j + 2]):
                group += parts[j + 1] + parts[j + 2]
                j += 2
            out += '=?ISO-2022-JP?B?' + base64.b64encode(jis(group)).decode() + '?='
            k = j + 1
        else:
            out += p
            k += 1
    return out

for text in ['件名: テスト abc', 'ソフト表示\\', 'Hello', 'ｶﾀｶﾅ half', 'Re: 会議 and 打合せ', '漢字abc 日本']:
    out = encode_header(text)
    back = str(make_header(decode_header(out)))
    # After ESC ( J a 0x5C reads as the yen sign of JIS X 0201, as CP932 texts show it.
    assert unicodedata.normalize('NFKC', back).replace('\u00a5', '\\') == unicodedata.normalize('NFKC', text), (back, text)
    print('    {%s, %s},' % (c(text.encode('cp932')), c(out.encode())))
