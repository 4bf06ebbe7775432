#!/usr/bin/python3
"""Loopback mail servers for the mail fixture; each prints its port first.

smtp DIR          aiosmtpd; every message goes to DIR/N.eml with its envelope
                  in DIR/N.env (MAIL FROM, then one RCPT TO a line). AUTH LOGIN
                  takes user "u" with password "p" only.
pop3 BOX LOG      a small POP3 server on BOX/*.eml (sorted by name); USER "u"
                  PASS "p", or APOP "u" with the digest of RFC 1939's example
                  (timestamp <1896.697170952@dbc.mtview.ca.us>, secret
                  "tanstaaf"). DELE marks, QUIT removes the marked files. Every
                  command line is appended to LOG. RETR of a file named *.err.eml
                  answers -ERR.
"""
import hashlib
import os
import socket
import socketserver
import sys
import threading
import time


def smtp(folder):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult

    class Handler:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Handler.count += 1
            base = os.path.join(folder, str(Handler.count))
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content)
            with open(base + ".env", "w") as f:
                f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
            return "250 OK"

    def check(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login == b"u" and auth_data.password == b"p"
        return AuthResult(success=ok, handled=False)

    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, authenticator=check,
                            auth_require_tls=False, data_size_limit=200 * 1024 * 1024)
    controller.start()
    print(port, flush=True)
    threading.Event().wait()


TIMESTAMP = "<1896.697170952@dbc.mtview.ca.us>"


def pop3(box, log):
    class Session(socketserver.StreamRequestHandler):
        def say(self, line):
            self.wfile.write(line.encode() + b"\r\n")

        def handle(self):
            names = sorted(n for n in os.listdir(box) if n.endswith(".eml"))
            marked = set()
            authed = False
            self.say("+OK POP3 ready " + TIMESTAMP)
            for raw in self.rfile:
                line = raw.decode("latin-1").rstrip("\r\n")
                with open(log, "a") as f:
                    f.write(line + "\n")
                cmd, _, arg = line.partition(" ")
                cmd = cmd.upper()
                if cmd == "USER":
                    self.say("+OK")
                elif cmd == "PASS":
                    authed = arg == "p"
                    self.say("+OK" if authed else "-ERR bad login")
                elif cmd == "APOP":
                    user, _, digest = arg.partition(" ")
                    want = hashlib.md5((TIMESTAMP + "tanstaaf").encode()).hexdigest()
                    authed = user == "u" and digest == want
                    self.say("+OK" if authed else "-ERR bad login")
                elif not authed and cmd != "QUIT":
                    self.say("-ERR log in first")
                elif cmd == "STAT":
                    size = sum(os.path.getsize(os.path.join(box, n)) for n in names)
                    self.say("+OK %d %d" % (len(names), size))
                elif cmd == "RETR":
                    k = int(arg)
                    if not 1 <= k <= len(names) or names[k - 1].endswith(".err.eml"):
                        self.say("-ERR no such message")
                        continue
                    with open(os.path.join(box, names[k - 1]), "rb") as f:
                        data = f.read()
                    self.say("+OK")
                    for part in data.split(b"\r\n")[:-1]:
                        self.wfile.write((b"." if part.startswith(b".") else b"") + part + b"\r\n")
                    self.say(".")
                elif cmd == "DELE":
                    marked.add(int(arg))
                    self.say("+OK")
                elif cmd == "QUIT":
                    for k in marked:
                        os.remove(os.path.join(box, names[k - 1]))
                    self.say("+OK bye")
                    return
                else:
                    self.say("-ERR unknown")

    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Session)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    if sys.argv[1] == "smtp":
        smtp(sys.argv[2])
    else:
        pop3(sys.argv[2], sys.argv[3])
