#!/usr/bin/python3
# An independent reader and writer of "fMix" containers, written from the
# format's description, to check that ours interoperate.
#   fmix.py read FILE              one line per record: NAME<TAB>FLAG<TAB>hex of the plain data
#   fmix.py write FILE NAME=FLAG=HEX ...   writes a container
#   fmix.py stream N               the first N keystream bytes, hex
import random
import struct
import sys

ENTRY_KEY = "(ほね#ぐみ＊?)))".encode("cp932")


def keystream():
    state = [9975 & 0x7FFFFFFF]
    for _ in range(623):
        state.append(((state[-1] & 0xFF) * 69069) & 0xFFFFFFFF)
    r = random.Random()
    r.setstate((3, tuple(state) + (624,), None))
    while True:
        yield r.getrandbits(8)


def crypt(data, key):
    ks = keystream()
    return bytes(b ^ key[i % len(key)] ^ next(ks) for i, b in enumerate(data))


def read(path):
    blob = open(path, "rb").read()
    assert blob[:4] == b"fMix"
    count = struct.unpack_from("<H", blob, 5)[0]
    for i in range(count):
        rec = blob[11 + 265 * i: 11 + 265 * (i + 1)]
        name = rec[:256].split(b"\0")[0]
        off, size, flag = struct.unpack_from("<IIB", rec, 256)
        data = blob[off:off + size]
        if flag == 1:
            data = crypt(data, ENTRY_KEY)
        print("%s\t%d\t%s" % (name.decode("cp932"), flag, data.hex()))


def write(path, specs):
    entries = []
    for spec in specs:
        name, flag, hexdata = spec.split("=")
        data = bytes.fromhex(hexdata)
        flag = int(flag)
        entries.append((name.upper().encode("cp932"), flag, crypt(data, ENTRY_KEY) if flag == 1 else data))
    pos = 11 + 265 * len(entries)
    head, body = b"", b""
    for name, flag, data in entries:
        head += name.ljust(256, b"\0") + struct.pack("<IIB", pos + len(body), len(data), flag)
        body += data
    total = 11 + len(head) + len(body)
    open(path, "wb").write(b"fMix" + struct.pack("<BHI", 1, len(entries), total) + head + body)


if sys.argv[1] == "read":
    read(sys.argv[2])
elif sys.argv[1] == "write":
    write(sys.argv[2], sys.argv[3:])
elif sys.argv[1] == "stream":
    ks = keystream()
    print(bytes(next(ks) for _ in range(int(sys.argv[2]))).hex())
