#!/usr/bin/python3
"""The window program when its surroundings fail, each case in an X server of its own: standard
error closed or a pipe whose reader has gone (the window must still show and run), and the X
server ending while the ticks run ahead (one line and status 1 at once, not after the ticks).

usage: program_faults.py PATH/TO/plorvane [TICKS AHEAD, default 10000000]

Skips (exit code 0) when Xvfb or xdotool is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# About 1.5 s of ticks on one core in a Release build: long enough for the progress line on
# standard error. A slower build (the sanitizers') passes fewer as the second argument.
AHEAD = "10000000"

failures = []


def check(ok, what):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)
    return ok


class XServer:
    """A private Xvfb; its display number is the one it reports itself."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "640x480x24", "-nolisten", "tcp"],
                                     pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.display = ":" + f.readline().strip()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def window_shown(server, pid, seconds):
    env = dict(os.environ, DISPLAY=server.display)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Plorvane$"],
                           capture_output=True, text=True, env=env, timeout=10)
        if r.stdout.split():
            return True
        time.sleep(0.1)
    return False


def start(exe, server, at, stderr, close_stderr=False):
    env = dict(os.environ, DISPLAY=server.display, QT_QPA_PLATFORM="xcb")
    # 2>&-: the child starts with descriptor 2 closed.
    pre = (lambda: os.close(2)) if close_stderr else None
    return subprocess.Popen([exe, "--seed", "1", "--at", at], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=stderr, preexec_fn=pre)


def run_case(exe, name, stderr_kind, fault):
    """stderr_kind: "file", "closed" or "broken pipe"; fault: None, or "server stops" while
    the ticks run ahead."""
    server = XServer()
    log = tempfile.TemporaryFile()
    at = "1000000000000" if fault else AHEAD  # 10^12 ticks would take days
    if stderr_kind == "closed":
        proc = start(exe, server, at, subprocess.DEVNULL, close_stderr=True)
    elif stderr_kind == "broken pipe":  # the reader is gone before the first line
        read, write = os.pipe()
        os.close(read)
        proc = start(exe, server, at, write)
        os.close(write)
    else:
        proc = start(exe, server, at, log)
    try:
        if fault is None:
            check(window_shown(server, proc.pid, 90),
                  f"{name}: the window shows after the ticks run ahead (status {proc.poll()})")
            time.sleep(0.5)
            check(proc.poll() is None, f"{name}: the window goes on (status {proc.poll()})")
            return
        time.sleep(1.5)
        check(proc.poll() is None, f"{name}: running ahead when the server stopped")
        server.stop()
        gone = time.monotonic()
        try:
            status = proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - gone
        log.seek(0)
        lines = [line for line in log.read().decode(errors="replace").splitlines()
                 if line.startswith("plorvane: ") and "running ahead" not in line]
        check(status == 1 and took < 1.0, f"{name}: status 1 within a second (status {status}, {took:.2f} s)")
        check(len(lines) == 1 and "lost the connection to the display" in lines[0], f"{name}: one line: {lines}")
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        server.stop()
        log.close()


CASES = [  # name, standard error, fault
    ("stderr closed", "closed", None),
    ("stderr a pipe without a reader", "broken pipe", None),
    ("the X server stops during --at", "file", "server stops"),
]


def main():
    global AHEAD
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    if len(sys.argv) == 3:
        AHEAD = sys.argv[2]
    missing = [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]
    if missing:
        print(f"skipped: {', '.join(missing)} not found (Debian: xvfb, xdotool)")
        return 0
    exe = sys.argv[1]
    for case in CASES:
        run_case(exe, *case)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
