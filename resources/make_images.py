#!/usr/bin/env python3
"""Draws the client's own simple pictures under Image/ (standard library only).

Each module in images/ (but canvas.py, the shared helpers) has a draw() that writes its
pictures. Run from anywhere:

    python3 resources/make_images.py            # every module
    python3 resources/make_images.py board dice  # only the named modules

The pictures are committed; run again only after changing a drawing.
"""
import importlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "images"))


def main(names):
    found = sorted(f[:-3] for f in os.listdir(os.path.join(HERE, "images"))
                   if f.endswith(".py") and f != "canvas.py")
    unknown = [n for n in names if n not in found]
    if unknown:
        sys.exit("no picture module: %s (have: %s)" % (", ".join(unknown), ", ".join(found)))
    for name in names or found:
        importlib.import_module(name).draw()


if __name__ == "__main__":
    main(sys.argv[1:])
