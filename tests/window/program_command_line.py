#!/usr/bin/python3
"""The window program as a user types it, without a display: bad arguments are refused with
one line and status 2 before the toolkit starts, --help and --version answer, and a missing
display is one line and status 1 instead of the toolkit's abort.

usage: program_command_line.py PATH/TO/plorvane
"""
import os
import subprocess
import sys

failures = []


def check(ok, what):
    print(("ok      " if ok else "FAILED  ") + what)
    if not ok:
        failures.append(what)


def run(exe, args, env_changes):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(env_changes)
    return subprocess.run([exe, *args], env=env, capture_output=True, text=True, timeout=30)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    exe = sys.argv[1]

    # A display that cannot be reached: had the toolkit started, the status would be 1.
    unreachable = {"DISPLAY": ":97531", "QT_QPA_PLATFORM": "xcb"}
    bad = [
        ["--seed", "12x"], ["--at", "-3"], ["--speed", "0"], ["--speed", "9", "--fast"],
        ["--fast=1"], ["-reverse"], ["-platform", "offscreen"], ["--geometry", "10x10"], ["extra"],
        ["--seed"],
    ]
    for args in bad:
        r = run(exe, args, unreachable)
        lines = r.stderr.splitlines()
        named = args[0].split("=")[0] if args != ["--speed", "9", "--fast"] else "--fast"
        check(r.returncode == 2, f"{args}: exit status {r.returncode}")
        check(len(lines) == 1 and named in lines[0] and lines[0].startswith("plorvane: "),
              f"{args}: one line naming the argument: {r.stderr!r}")
        check(r.stdout == "", f"{args}: nothing on stdout")

    r = run(exe, ["--help"], unreachable)
    check(r.returncode == 0 and r.stdout.startswith("usage: plorvane [--seed S] [--at T]") and r.stderr == "",
          f"--help: status {r.returncode}, usage on stdout")
    r = run(exe, ["--version"], unreachable)
    check(r.returncode == 0 and r.stdout.startswith("plorvane ") and len(r.stdout.splitlines()) == 1,
          f"--version: status {r.returncode}, {r.stdout!r}")

    for what, env in [("DISPLAY unset", {"QT_QPA_PLATFORM": "xcb"}), ("DISPLAY unreachable", unreachable),
                      ("no platform chosen, DISPLAY unset", {})]:
        r = run(exe, ["--seed", "1"], env)
        lines = r.stderr.splitlines()
        check(r.returncode == 1, f"{what}: exit status {r.returncode}")
        check(len(lines) == 1 and "cannot open the display" in lines[0], f"{what}: one line: {r.stderr!r}")

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
