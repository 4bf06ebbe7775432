#!/usr/bin/python3
"""A loopback HTTP server for the network tests.

Prints its port on the first line once it listens. Paths:
  /bytes/N        N bytes (a repeating pattern), streamed
  /missing        404
  /to-file        a redirect to file:///etc/hostname
  /to-bytes/N     a redirect to /bytes/N
  /chain/K/N      K + 1 redirects, the last to /bytes/N
  /stall          headers and a few bytes, then silence
  /echo (POST)    the request body, with a cookie set
  /cookie         the Cookie header it received (GET or POST)
  /headers        its User-Agent, Accept and Content-Type headers, one a line
With --tls CERT KEY it speaks HTTPS.
"""
import http.server
import socketserver
import ssl
import sys
import time

PATTERN = bytes(range(256)) * 256


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, body, status=200, headers=()):
        self.send_response(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        p = self.path
        if p.startswith("/bytes/"):
            n = int(p[7:])
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            while n > 0:
                chunk = PATTERN[: min(n, len(PATTERN))]
                self.wfile.write(chunk)
                n -= len(chunk)
        elif p == "/missing":
            self.send_body(b"not here", 404)
        elif p == "/to-file":
            self.send_body(b"", 302, [("Location", "file:///etc/hostname")])
        elif p.startswith("/chain/"):
            k, n = p[7:].split("/")
            to = "/bytes/" + n if k == "0" else "/chain/%d/%s" % (int(k) - 1, n)
            self.send_body(b"", 302, [("Location", to)])
        elif p.startswith("/to-bytes/"):
            self.send_body(b"", 302, [("Location", "/bytes/" + p[10:])])
        elif p == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"x" * 10)
            self.wfile.flush()
            time.sleep(30)
        elif p == "/cookie":
            self.send_body((self.headers.get("Cookie") or "").encode())
        elif p == "/headers":
            self.send_headers_back()
        else:
            self.send_body(b"?", 404)

    def send_headers_back(self):
        names = ("User-Agent", "Accept", "Content-Type")
        self.send_body("".join("%s\n" % (self.headers.get(n) or "") for n in names).encode())

    def do_POST(self):
        n = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(n)
        if self.path == "/cookie":
            return self.send_body((self.headers.get("Cookie") or "").encode())
        if self.path == "/headers":
            return self.send_headers_back()
        if self.path != "/echo":
            return self.send_body(b"?", 404)
        ctype = (self.headers.get("Content-Type") or "").encode()
        self.send_body(ctype + b"\n" + body, 200, [("Set-Cookie", "session=abc123; Path=/")])


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


main()
