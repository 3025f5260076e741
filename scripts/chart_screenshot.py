#!/usr/bin/python3
"""Screenshot of the window and its companions (the live chart, the controls), for the README.
Run it in an X server of its own (scripts/chart_screenshot and scripts/lab_screenshot start
one): it starts the program with a fixed seed, lets the world run, and saves the part of the
screen that holds its windows as a PNG.

usage: chart_screenshot.py PATH/TO/plorvane OUT.png [PROGRAM ARGUMENTS...]
(default arguments: the chart's picture, --seed 10 --at 1500 --chart)
"""
import os
import struct
import subprocess
import sys
import time
import zlib

from Xlib import X, display  # Debian: python3-xlib

SEED, AT, RUN_SECONDS = "10", "1500", 12


def windows_named(d, name):
    found = []

    def walk(w):
        for child in w.query_tree().children:
            try:
                if child.get_wm_name() == name and child.get_attributes().map_state == X.IsViewable:
                    found.append(child)
            except Exception:
                pass
            walk(child)

    walk(d.screen().root)
    return found


def rect_of(d, w):
    g = w.get_geometry()
    t = w.translate_coords(d.screen().root, 0, 0)
    return -t.x, -t.y, g.width, g.height


def write_png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + r for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    exe, out = sys.argv[1], sys.argv[2]
    args = sys.argv[3:] or ["--seed", SEED, "--at", AT, "--chart"]
    lab = "--lab" in args
    names = (["Plorvane"] + (["Plorvane chart"] if "--chart" in args or lab else [])
             + (["Plorvane controls"] if "--controls" in args or lab else []))
    proc = subprocess.Popen([exe, *args], env=dict(os.environ, QT_QPA_PLATFORM="xcb"), stderr=subprocess.DEVNULL)
    try:
        d = display.Display()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline and not all(windows_named(d, n) for n in names):
            time.sleep(0.1)
        time.sleep(RUN_SECONDS)  # the world runs on at the default pace
        rects = [rect_of(d, windows_named(d, n)[0]) for n in names]
        margin = 10
        x0 = max(0, min(r[0] for r in rects) - margin)
        y0 = max(0, min(r[1] for r in rects) - margin)
        x1 = max(r[0] + r[2] for r in rects) + margin
        y1 = max(r[1] + r[3] for r in rects) + margin
        root = d.screen().root
        x1, y1 = min(x1, root.get_geometry().width), min(y1, root.get_geometry().height)
        w, h = x1 - x0, y1 - y0
        img = root.get_image(x0, y0, w, h, X.ZPixmap, 0xFFFFFFFF).data
        rows = []
        for j in range(h):
            line = img[j * w * 4:(j + 1) * w * 4]
            rgb = bytearray(w * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        write_png(out, w, h, rows)
        print(f"wrote {out}: {w} x {h}")
    finally:
        proc.kill()
        proc.wait()


if __name__ == "__main__":
    main()
