#!/usr/bin/env python3
"""The program in a real X server: found by its caption, fed keys and clicks as a user gives
them, closed the way a window manager closes it (WM_DELETE_WINDOW), ending with exit code 0
within a second. Also closed in the middle of a food scatter.

usage: end_to_end.py PATH/TO/plorvane

Skips (exit code 0) only when there is no X display.
"""
import os
import subprocess
import sys
import tempfile
import time

if not os.environ.get("DISPLAY"):
    print("skipped: DISPLAY is unset, no X server to run the window in")
    sys.exit(0)

from Xlib import X, Xatom, display, protocol  # noqa: E402  (Debian: python3-xlib)

WIDTH, HEIGHT = 450, 486
CLOSE_LIMIT = 1.0  # seconds from the close request to the process's end

failures = []


def check(ok, what):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)
    return ok


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=10)


class Program:
    def __init__(self, exe):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        # A file, not a pipe: a chatty toolkit must not block the program on a full pipe.
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=self.log)
        self.wid = self.find_window()

    def find_window(self):
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return None
            r = xdotool("search", "--all", "--onlyvisible", "--pid", self.proc.pid, "--name", "^Plorvane$")
            ids = r.stdout.split()
            if ids:
                return int(ids[0])
            time.sleep(0.05)
        return None

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def stderr_text(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


class Screen:
    def __init__(self, wid):
        self.d = display.Display()
        self.win = self.d.create_resource_object("window", wid)

    def pixels(self, x, y, w, h):
        """Rows of (r, g, b) tuples, or None when the server's depth gives no plain RGB."""
        if self.win.get_geometry().depth not in (24, 32):
            return None
        img = self.win.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        data = img.data
        return [[(data[(j * w + i) * 4 + 2], data[(j * w + i) * 4 + 1], data[(j * w + i) * 4]) for i in range(w)]
                for j in range(h)]

    def close_request(self):
        protocols = self.d.intern_atom("WM_PROTOCOLS")
        delete = self.d.intern_atom("WM_DELETE_WINDOW")
        ev = protocol.event.ClientMessage(window=self.win, client_type=protocols,
                                          data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        self.win.send_event(ev, event_mask=X.NoEventMask)
        self.d.flush()


def wait_until(cond, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if cond():
            return True
        time.sleep(0.02)
    return False


def ticks_label(screen):
    return screen.pixels(0, 472, 129, HEIGHT - 472)


def check_alive(prog, screen, what):
    """The loop runs and the window shows it: the tick count under the field keeps changing."""
    first = ticks_label(screen)
    if first is None:
        return check(prog.proc.poll() is None, what + ": still running")
    return check(wait_until(lambda: ticks_label(screen) != first, 3), what + ": ticks go on")


def close_and_wait(prog, screen, what):
    start = time.monotonic()
    screen.close_request()
    try:
        rc = prog.proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        rc = None
    took = time.monotonic() - start
    check(rc == 0, f"{what}: exit code {rc}")
    check(rc is not None and took <= CLOSE_LIMIT, f"{what}: ended {took:.3f} s after the close request")
    if rc != 0:
        print(prog.stderr_text())


def first_run(exe):
    prog = Program(exe)
    try:
        if not check(prog.wid is not None, "the window appears, found by its caption"):
            print(prog.stderr_text())
            return
        screen = Screen(prog.wid)
        win = screen.win
        d = screen.d

        name = win.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
        check(name is not None and name.value == b"Plorvane", "caption is 'Plorvane'")
        geo = win.get_geometry()
        check((geo.width, geo.height) == (WIDTH, HEIGHT), f"client area {geo.width} x {geo.height}")
        hints = win.get_wm_normal_hints()
        check(hints is not None and (hints.min_width, hints.min_height) == (WIDTH, HEIGHT)
              and (hints.max_width, hints.max_height) == (WIDTH, HEIGHT), "fixed size in the size hints")
        icon = win.get_full_property(d.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
        sizes = []
        if icon is not None:
            v, i = list(icon.value), 0
            while i + 1 < len(v):
                sizes.append((v[i], v[i + 1]))
                i += 2 + v[i] * v[i + 1]
        check((32, 32) in sizes, f"a 32 x 32 icon (sizes {sizes})")
        root = d.screen().root.get_geometry()
        pos = win.translate_coords(d.screen().root, 0, 0)
        x, y = -pos.x, -pos.y
        want = ((root.width - WIDTH) // 2, (root.height - HEIGHT) // 2)
        check(abs(x - want[0]) <= 40 and abs(y - want[1]) <= 40, f"centred: at {x},{y}, centre at {want}")

        painted = screen.pixels(0, 0, 1, 1) is None or wait_until(
            lambda: screen.pixels(136, 450, 1, 1)[0][0] == (255, 255, 255), 5)
        check(painted, "the first divider line is painted white")
        px = screen.pixels(0, 0, WIDTH, HEIGHT)
        if px is not None:
            check(px[300][445] == (0, 0, 0) and px[404][200] == (0, 0, 0), "background black")
            check(px[450][280] == (255, 255, 255), "second divider line white")
        check_alive(prog, screen, "started by the activation")

        xdotool("windowfocus", "--sync", prog.wid)
        xdotool("type", "--delay", "20", "9")
        xdotool("mousemove", "--window", prog.wid, 200, 200, "click", 3)
        xdotool("mousemove", "--window", prog.wid, 100, 150, "click", 1)
        xdotool("mousemove", "--window", prog.wid, 20, 415, "click", 1, "click", 3)  # on lblCount
        xdotool("type", "--delay", "20", "a 0")
        check_alive(prog, screen, "after keys and clicks")
        close_and_wait(prog, screen, "close request")
    finally:
        prog.kill()


def close_during_scatter(exe):
    prog = Program(exe)
    try:
        if not check(prog.wid is not None, "the window appears again"):
            return
        screen = Screen(prog.wid)
        # As early as possible: the food budget takes a scatter only early in a run. The close
        # follows the click at once, while its dots are still being painted.
        xdotool("mousemove", "--window", prog.wid, 200, 200, "click", 1)
        close_and_wait(prog, screen, "close right after a left click")
    finally:
        prog.kill()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    exe = sys.argv[1]
    first_run(exe)
    close_during_scatter(exe)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
