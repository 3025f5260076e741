#!/usr/bin/python3
"""plorvane --chart in a real X server: both windows appear side by side inside the screen (also
under a window manager, openbox, where it is installed), frmLife as it is without the chart, the chart's picture moves while the world runs, closing the chart leaves the
window running, and closing the window ends the program with exit code 0.

usage: chart_end_to_end.py PATH/TO/plorvane

Skips (exit code 0) only when there is no X display.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import end_to_end as e2e  # noqa: E402  (skips by itself without a display)
from end_to_end import HEIGHT, WIDTH, Screen, check, close_and_wait, wait_until  # noqa: E402

SEED = "7"


class ChartProgram(e2e.Program):
    def __init__(self, exe, *args):
        super().__init__(exe, *args)
        self.chart = self.find_window("^Plorvane chart$") if "--chart" in args or "--lab" in args else None


def frame(screen):
    geo = screen.win.get_geometry()
    pos = screen.win.translate_coords(screen.d.screen().root, 0, 0)
    return -pos.x, -pos.y, geo.width, geo.height


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def viewable(screen):
    try:
        return screen.win.get_attributes().map_state == 2  # IsViewable
    except Exception:
        return False


def screen_rect(screen):
    root = screen.d.screen().root.get_geometry()
    return 0, 0, root.width, root.height


def inside(a, b):
    return a[0] >= b[0] and a[1] >= b[1] and a[0] + a[2] <= b[0] + b[2] and a[1] + a[3] <= b[1] + b[3]


def under_window_manager(exe):
    """openbox frames and places the windows: both still inside the screen, apart."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        prog = ChartProgram(exe, "--seed", SEED, "--chart")
        try:
            if not check(prog.wid is not None and prog.chart is not None, "openbox: both windows appear"):
                return
            time.sleep(1)  # framed, and placed again with the frames' real size
            main_screen, chart_screen = Screen(prog.wid), Screen(prog.chart)
            main_rect, chart_rect = frame(main_screen), frame(chart_screen)
            whole = screen_rect(main_screen)
            check(inside(main_rect, whole), f"openbox: the window {main_rect} is inside the screen {whole}")
            check(inside(chart_rect, whole), f"openbox: the chart {chart_rect} is inside the screen {whole}")
            check(not overlap(main_rect, chart_rect), f"openbox: the chart {chart_rect} is beside the window {main_rect}")
        finally:
            prog.kill()
        # The lab: the window, the chart and the controls, all inside the screen.
        prog = ChartProgram(exe, "--seed", SEED, "--lab")
        try:
            controls = prog.find_window("^Plorvane controls$")
            if not check(prog.wid is not None and prog.chart is not None and controls is not None,
                         "openbox --lab: the three windows appear"):
                return
            time.sleep(1)
            whole = screen_rect(Screen(prog.wid))
            for name, wid in (("window", prog.wid), ("chart", prog.chart), ("controls", controls)):
                r = frame(Screen(wid))
                check(inside(r, whole), f"openbox --lab: the {name} {r} is inside the screen {whole}")
        finally:
            prog.kill()
    finally:
        wm.terminate()
        wm.wait()


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    exe = sys.argv[1]

    alone = ChartProgram(exe, "--seed", SEED)
    try:
        check(alone.wid is not None, "without --chart: the window appears")
        where_alone = frame(Screen(alone.wid)) if alone.wid else None
    finally:
        alone.kill()

    prog = ChartProgram(exe, "--seed", SEED, "--chart")
    try:
        if not (check(prog.wid is not None, "--chart: the window appears")
                and check(prog.chart is not None, "--chart: the chart 'Plorvane chart' appears")):
            print(prog.stderr_text())
            return 1
        main_screen, chart_screen = Screen(prog.wid), Screen(prog.chart)
        main_rect, chart_rect = frame(main_screen), frame(chart_screen)
        check(main_rect[2:] == (WIDTH, HEIGHT), f"the window is still {main_rect[2]} x {main_rect[3]}")
        whole = screen_rect(main_screen)
        check(inside(main_rect, whole) and inside(chart_rect, whole), f"both windows inside the screen {whole}")
        check(where_alone is not None and inside(where_alone, whole), "alone, the window is inside the screen")
        check(not overlap(main_rect, chart_rect), f"the chart {chart_rect} is beside the window, not over it")

        cw, ch = chart_rect[2], chart_rect[3]
        first = chart_screen.pixels(0, 0, cw, ch)
        check(first is not None and wait_until(lambda: chart_screen.pixels(0, 0, cw, ch) != first, 5),
              "the chart's pixels change while the world runs")

        chart_screen.close_request()
        check(wait_until(lambda: not viewable(chart_screen), 3), "closing the chart takes it off the screen")
        check(prog.proc.poll() is None, "closing the chart leaves the program running")
        e2e.check_alive(prog, main_screen, "after the chart was closed")
        close_and_wait(prog, main_screen, "closing the window")
    finally:
        prog.kill()

    if shutil.which("openbox"):
        under_window_manager(exe)
    return e2e.summary()


if __name__ == "__main__":
    sys.exit(main())
