#!/usr/bin/env python3
"""Serves the page's build folder on the loopback address: the right MIME types (application/wasm
for the module) and, to a browser that accepts gzip, the precompressed copy FILE.gz beside a file.
The module uses no threads, so no cross-origin isolation headers are sent."""

import argparse
import email.utils
import http.server
import os
import posixpath
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
}


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        if os.environ.get("ML_WEB_SERVE_LOG"):
            sys.stderr.write("serve: " + (fmt % args) + "\n")

    def resolve(self):
        """The file under the root that the request names, or None (never a path outside the root)."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        parts = [p for p in posixpath.normpath(path).split("/") if p not in ("", ".", "..")]
        full = os.path.join(self.root, *parts)
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        real = os.path.realpath(full)
        if not (real == self.root or real.startswith(self.root + os.sep)) or not os.path.isfile(real):
            return None
        return real

    def do_GET(self):
        self.respond(body=True)

    def do_HEAD(self):
        self.respond(body=False)

    def respond(self, body):
        path = self.resolve()
        if path is None:
            self.send_error(404, "Not found")
            return
        ext = os.path.splitext(path)[1]
        served = path
        gzipped = False
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(path + ".gz"):
            served, gzipped = path + ".gz", True
        stat = os.stat(served)
        modified = email.utils.formatdate(os.stat(path).st_mtime, usegmt=True)
        etag = '"%x-%x%s"' % (int(stat.st_mtime), stat.st_size, "-gz" if gzipped else "")
        if self.headers.get("If-None-Match") == etag:
            self.send_response(304)
            self.send_header("ETag", etag)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        self.send_header("Content-Length", str(stat.st_size))
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
            # The page shows the download's progress against the size it will count.
            self.send_header("X-Decoded-Length", str(os.path.getsize(path)))
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", modified)
        self.send_header("ETag", etag)
        # Revalidated on each visit; the service worker keeps the offline copy.
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if body:
            with open(served, "rb") as f:
                while True:
                    chunk = f.read(1 << 16)
                    if not chunk:
                        break
                    self.wfile.write(chunk)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--host", default="127.0.0.1")
    args = ap.parse_args()
    Handler.root = os.path.realpath(args.dir)
    if not os.path.isfile(os.path.join(Handler.root, "index.html")):
        sys.exit("serve: %s has no index.html (run scripts/web.sh first)" % Handler.root)
    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    print("serving %s on http://%s:%d/" % (Handler.root, args.host, args.port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
