#!/usr/bin/env python3
"""Puts the page together in the build folder beside the module (game.js, game.wasm, game.data).

Copies the page's files, paints the icons with the game's own painter (icon_painter.js on node),
writes the service worker with the list of files to cache and a version that is the hash of them
all (the page's script gets the same version), and writes a gzip copy of each large file for servers that send precompressed files."""

import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

PAGE_FILES = ["index.html", "style.css", "page.js", "manifest.webmanifest"]
MODULE_FILES = ["game.js", "game.wasm", "game.data"]
ICON_SIZES = [192, 512]
COMPRESSED = (".js", ".wasm", ".data", ".html", ".css", ".webmanifest")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--src", required=True, help="the page's sources (web/)")
    ap.add_argument("--out", required=True, help="the build folder holding the module")
    ap.add_argument("--painter", required=True, help="icon_painter.js")
    args = ap.parse_args()

    for name in PAGE_FILES:
        shutil.copyfile(os.path.join(args.src, name), os.path.join(args.out, name))
    for size in ICON_SIZES:
        png = os.path.join(args.out, "icon-%d.png" % size)
        subprocess.run(["node", args.painter, png, str(size)], check=True)

    files = PAGE_FILES + MODULE_FILES + ["icon-%d.png" % s for s in ICON_SIZES]
    digest = hashlib.sha256()
    for name in files:
        path = os.path.join(args.out, name)
        if not os.path.isfile(path):
            sys.exit("stage: %s is missing from the build" % path)
        with open(path, "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    with open(os.path.join(args.src, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + files))
    with open(os.path.join(args.out, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)
    # The page keeps what it paints under the same version.
    page = os.path.join(args.out, "page.js")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    with open(page, "w", encoding="utf-8") as f:
        f.write(text.replace("@VERSION@", digest.hexdigest()[:16]))

    for name in files + ["sw.js"]:
        if not name.endswith(COMPRESSED):
            continue
        path = os.path.join(args.out, name)
        with open(path, "rb") as f, open(path + ".gz", "wb") as raw:
            with gzip.GzipFile(fileobj=raw, mode="wb", compresslevel=9, mtime=0) as z:
                shutil.copyfileobj(f, z)


if __name__ == "__main__":
    main()
