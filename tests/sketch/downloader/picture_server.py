#!/usr/bin/env python3
"""Small picture server for the downloader tests: prints its port, then serves until killed.
Usage: picture_server.py [certificate key]  (with both: https)"""
import http.server
import ssl
import sys
import threading
import time

hits = {}
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for k, v in headers:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        if path.startswith("/hits/"):
            with lock:
                count = hits.get("/" + path[len("/hits/"):], 0)
            return self.send_body(200, str(count).encode())
        with lock:
            hits[path] = hits.get(path, 0) + 1
            count = hits[path]
        if path.startswith("/pic/"):
            return self.send_body(200, ("PNGDATA" + path).encode())
        if path.startswith("/flaky/"):
            if count < 3:
                return self.send_body(500, b"try again")
            return self.send_body(200, ("FLAKY" + path).encode())
        if path.startswith("/slowpic/"):
            time.sleep(2.0)
            return self.send_body(200, ("SLOW" + path).encode())
        if path.startswith("/silent/"):
            time.sleep(3600)  # takes the request and never answers
            return None
        if path.startswith("/sized/"):
            return self.send_body(200, b"s" * int(path[len("/sized/"):]))
        if path == "/notfound":
            return self.send_body(404, b"<html>error page</html>")
        if path == "/tofile":
            return self.send_body(302, b"", [("Location", "file:///etc/hostname")])
        if path == "/toplain":
            return self.send_body(302, b"", [("Location", "/pic/redirected")])
        if path == "/trickle":
            chunk = b"t" * 2048
            self.send_response(200)
            self.send_header("Content-Length", str(len(chunk) * 14))
            self.end_headers()
            for _ in range(14):
                self.wfile.write(chunk)
                self.wfile.flush()
                time.sleep(0.45)
            return
        return self.send_body(404, b"no such path")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) == 3:  # certificate and key: serve https
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
