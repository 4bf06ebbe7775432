"""A DDE peer for the tests, on the runtime's framed protocol: a frame is a
4-byte big-endian length and its bytes; a request is the topic and the
command, the answer "1" (taken) or "0".

  dde_peer.py send SOCKET TOPIC COMMAND   prints the answer
  dde_peer.py raw SOCKET HEX              sends the bytes, prints "closed" when
                                          the server hangs up without answering
  dde_peer.py editor SOCKET LOG           serves topic "command" on SOCKET,
                                          appending each command to LOG
  dde_peer.py mute SOCKET                 accepts and never answers
  dde_peer.py stale SOCKET                leaves a socket file nobody answers on
Texts are CP932, as the runtime's.
"""
import os
import socket
import struct
import sys


def frame(data):
    return struct.pack(">I", len(data)) + data


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def read_frame(conn):
    head = read_exact(conn, 4)
    if head is None:
        return None
    return read_exact(conn, struct.unpack(">I", head)[0])


def connect(path):
    c = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    c.settimeout(10)
    c.connect(path)
    return c


def listen(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(path)
    s.listen(8)
    return s


def main():
    what, path = sys.argv[1], sys.argv[2]
    if what == "send":
        c = connect(path)
        c.sendall(frame(sys.argv[3].encode("cp932")) + frame(sys.argv[4].encode("cp932")))
        answer = read_frame(c)
        print(answer.decode() if answer is not None else "closed")
    elif what == "raw":
        c = connect(path)
        c.sendall(bytes.fromhex(sys.argv[3]))
        c.shutdown(socket.SHUT_WR)
        print("closed" if read_frame(c) is None else "answered")
    elif what == "editor":
        s = listen(path)
        print("ready", flush=True)
        while True:
            conn, _ = s.accept()
            topic, command = read_frame(conn), read_frame(conn)
            taken = topic == b"command"
            conn.sendall(frame(b"1" if taken else b"0"))
            conn.close()
            if taken:
                with open(sys.argv[3], "ab") as log:
                    log.write(command + b"\n")
    elif what == "mute":
        s = listen(path)
        print("ready", flush=True)
        kept = []
        while True:
            kept.append(s.accept()[0])
    elif what == "stale":
        s = listen(path)
        s.close()
        assert os.path.exists(path)


main()
