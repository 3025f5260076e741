#!/usr/bin/python3
"""The program in a real X server: found by its caption, fed keys and clicks as a user gives
them, closed the way a window manager closes it (WM_DELETE_WINDOW), ending with exit code 0
within a second. Also closed in the middle of a food scatter, destroyed from outside
(xdotool windowclose), and started with --seed and --at, where the field on screen must be
the headless runner's grid at that tick.

usage: end_to_end.py PATH/TO/plorvane PATH/TO/plorvane-headless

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
    def __init__(self, exe, *args):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        # A file, not a pipe: a chatty toolkit must not block the program on a full pipe.
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([exe, *args], env=env, stdout=subprocess.DEVNULL, stderr=self.log)
        self.wid = self.find_window("^Plorvane$")

    def find_window(self, caption):
        """The id of the program's visible window whose caption matches, waited for up to 10 s."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                return None
            r = xdotool("search", "--all", "--onlyvisible", "--pid", self.proc.pid, "--name", caption)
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


def close_and_wait(prog, screen, what, close=None):
    """Ends the window with `close` (default: a close request) and expects exit code 0 soon."""
    start = time.monotonic()
    (close or screen.close_request)()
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


def destroyed_from_outside(exe):
    """Destroyed without a close request, the window must not leave the program running unseen."""
    prog = Program(exe)
    try:
        if not check(prog.wid is not None, "the window appears for the destroy"):
            return
        # XDestroyWindow, as a window manager's destroy
        close_and_wait(prog, None, "destroyed from outside", lambda: xdotool("windowclose", prog.wid))
    finally:
        prog.kill()


CELL_CODES = {(0, 0, 0): 0, (0, 192, 0): 1, (255, 255, 255): 2, (255, 0, 255): 3}


def grid_hash_on_screen(screen):
    """FNV-1a 64 over the cell codes read from each cell's pixel (2X, 2Y), X + 201 Y order, as
    the runner's trace hashes its grid; None where a pixel shows no cell colour."""
    px = screen.pixels(0, 0, 401, 401)
    h = 0xcbf29ce484222325
    for y in range(201):
        row = px[2 * y]
        for x in range(201):
            code = CELL_CODES.get(row[2 * x])
            if code is None:
                return None
            h = ((h ^ code) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"{h:016x}"


def started_at_a_tick(exe, headless):
    seed, at = 1234, 2000
    trace = subprocess.run([headless, "--seed", str(seed), "--ticks", str(at + 3), "--trace"],
                           capture_output=True, text=True, timeout=60, env=dict(os.environ, LC_ALL="C"))
    grids = {}
    for line in trace.stdout.splitlines():
        if line.startswith("tick="):
            fields = dict(f.split("=", 1) for f in line.split())
            grids[fields["grid"]] = int(fields["tick"])
    if not check(len(grids) >= 3, "the runner's trace has the ticks around T"):
        return
    # One tick a second: the picture of tick T stays on screen for a whole second.
    prog = Program(exe, "--seed", str(seed), "--at", str(at), "--speed", "1")
    try:
        if not check(prog.wid is not None, "the window started at a tick appears"):
            print(prog.stderr_text())
            return
        screen = Screen(prog.wid)
        if screen.pixels(0, 0, 1, 1) is None:
            return
        seen = None
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and seen is None:
            seen = grids.get(grid_hash_on_screen(screen))
            time.sleep(0.05)
        check(seen == at, f"--seed {seed} --at {at}: the screen shows the runner's grid of tick {seen}")
    finally:
        prog.kill()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    exe, headless = sys.argv[1], sys.argv[2]
    first_run(exe)
    close_during_scatter(exe)
    destroyed_from_outside(exe)
    started_at_a_tick(exe, headless)
    return summary()


def summary():
    """The exit code for the checks made so far, after a line that says how they went."""
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
