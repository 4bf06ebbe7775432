#!/usr/bin/python3
"""A loopback FTP server (pyftpdlib) for the FTP fixture: user "u", password
"p", full rights on ROOT; prints its port first and logs every command
on standard error. Reading a file whose name
starts with "cut" fails after its first 64 KiB, so the data connection ends
early and the server answers 426."""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class CutFile:
    def __init__(self, f):
        self.f, self.sent, self.name, self.closed = f, 0, f.name, False

    def read(self, n):
        if self.sent >= 65536:
            raise OSError("cut")
        data = self.f.read(n)
        self.sent += len(data)
        return data

    def close(self):
        self.closed = True
        self.f.close()


class Fs(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        return CutFile(f) if "r" in mode and filename.rsplit("/", 1)[-1].startswith("cut") else f


logging.basicConfig(level=logging.DEBUG)
authorizer = DummyAuthorizer()
authorizer.add_user("u", "p", sys.argv[1], perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
handler.abstracted_fs = Fs
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
