"""What a film costs against a plain run of plorvane-headless: 20,000 ticks, a frame every 10
ticks (2,000 frames), as FFV1 (.mkv) and as H.264 (.mp4), against the plain run and against
ffmpeg's own time for the same frames fed from a file.

    /usr/bin/python3 bench/film_cost.py [BUILD_DIR] [SEED]

Each figure is the least of five runs, taken in turn; times are wall seconds and CPU seconds
(user and system, ffmpeg's included: the runner waits for it). Files go to /dev/shm. Target:
the film's time <= 3 x the plain run's + ffmpeg's own. Not a test: nothing here runs in CI.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

TICKS, EVERY, RUNS = 20000, 10, 5


def timed(args):
    """Wall and CPU seconds of one run of args, its children included."""
    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execv(args[0], args)
    _, status, usage = os.wait4(pid, 0)
    wall = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(args)} failed")
    return wall, usage.ru_utime + usage.ru_stime


def least(commands):
    best = [(float("inf"), float("inf"))] * len(commands)
    for _ in range(RUNS):
        for i, args in enumerate(commands):
            wall, cpu = timed(args)
            best[i] = (min(best[i][0], wall), min(best[i][1], cpu))
    return best


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    seed = sys.argv[2] if len(sys.argv) > 2 else "2"
    runner = os.path.join(build, "app", "plorvane-headless")
    ffmpeg = shutil.which("ffmpeg")
    if not ffmpeg:
        raise SystemExit("no ffmpeg on PATH")
    with tempfile.TemporaryDirectory(dir="/dev/shm") as tmp:
        base = [runner, "--seed", seed, "--ticks", str(TICKS), "--quiet"]
        film = {ext: os.path.join(tmp, "film." + ext) for ext in ("mkv", "mp4")}
        raw = os.path.join(tmp, "frames.raw")
        plain, mkv, mp4 = least([base, base + ["--movie", film["mkv"], "--movie-every", str(EVERY)],
                                 base + ["--movie", film["mp4"], "--movie-every", str(EVERY)]])
        subprocess.run([ffmpeg, "-v", "error", "-i", film["mkv"], "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", raw],
                       check=True)
        feed = [ffmpeg, "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", "402x402",
                "-framerate", "30", "-i", raw, "-an"]
        alone = least([feed + ["-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-f", "matroska", "-y",
                               os.path.join(tmp, "again.mkv")],
                       feed + ["-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                               "-movflags", "+faststart", "-f", "mp4", "-y", os.path.join(tmp, "again.mp4")]])
    frames = TICKS // EVERY
    print(f"film cost, seed {seed}, {TICKS} ticks, a frame every {EVERY} ({frames} frames, 402 x 402)")
    print(f"{'run':<28}{'wall s':>9}{'cpu s':>9}{'target s':>10}{'ratio':>8}")
    print(f"{'plain run':<28}{plain[0]:>9.3f}{plain[1]:>9.3f}")
    for name, made, enc in (("film .mkv (FFV1)", mkv, alone[0]), ("film .mp4 (H.264)", mp4, alone[1])):
        target = 3 * plain[0] + enc[0]
        print(f"{'ffmpeg alone, ' + name[5:]:<28}{enc[0]:>9.3f}{enc[1]:>9.3f}")
        print(f"{name:<28}{made[0]:>9.3f}{made[1]:>9.3f}{target:>10.3f}{made[0] / target:>8.2f}")


if __name__ == "__main__":
    main()
