"""Progress bars: drawn when asked for, on standard error, without changing any result; the
command draws one only on a terminal."""
import os
import pty
import subprocess
import sys

import pytest
from distributed import Client, LocalCluster

import plorvane
import plorvane.distributed


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=1, processes=True, threads_per_worker=1, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as c:
        yield c


SEEDS = list(range(30, 42))


@pytest.mark.parametrize("call,total", [
    (lambda c, p: plorvane.batch(SEEDS, 900, every=3, jobs=2, progress=True), "12/12"),
    (lambda c, p: plorvane.worlds(SEEDS, 900, jobs=2, progress=True), "12/12"),
    (lambda c, p: plorvane.batch(SEEDS, 900, every=3, jobs=2, csv=p, progress=True), None),
    (lambda c, p: plorvane.distributed.batch(SEEDS, 900, every=3, client=c, chunk=5, progress=True), "3/3"),
    (lambda c, p: plorvane.distributed.worlds(SEEDS, 900, client=c, chunk=4, progress=True), "3/3"),
    (lambda c, p: plorvane.distributed.batch(SEEDS, 900, every=3, client=c, chunk=3, csv=p, progress=True), "4/4"),
])
def test_a_bar_is_drawn_and_changes_nothing(client, tmp_path, capfd, call, total):
    result = call(client, tmp_path / "b.csv")
    err = capfd.readouterr().err
    assert "100%" in err and (total is None or total in err), err
    if result is None:
        result = plorvane.read_csv(tmp_path / "b.csv")
    expected = (plorvane.worlds if "ended" in result else plorvane.batch)(SEEDS, 900, **({} if "ended" in result
                                                                                      else {"every": 3}))
    assert result.equals(expected)


def test_no_bar_unless_asked(capfd):
    plorvane.batch(SEEDS, 300)
    assert capfd.readouterr().err == ""
    with pytest.raises(TypeError, match="progress must be True or False, not int"):
        plorvane.batch(SEEDS, 300, progress=1)


def test_the_command_draws_a_bar_only_on_a_terminal(client, tmp_path):
    args = [sys.executable, "-m", "plorvane.batch", "--seed", "5", "--runs", "6", "--ticks", "500",
            "--scheduler", client.scheduler.address, "--chunk", "2", "--csv", tmp_path / "b.csv"]
    piped = subprocess.run(args, capture_output=True, text=True)
    assert piped.returncode == 0 and piped.stderr == ""
    main, terminal = pty.openpty()
    try:
        r = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=terminal)
        os.close(terminal)
        terminal = None
        shown = b""
        while True:
            try:
                chunk = os.read(main, 4096)
            except OSError:  # the terminal's other end is closed: all was read
                break
            if not chunk:
                break
            shown += chunk
    finally:
        os.close(main)
        if terminal is not None:
            os.close(terminal)
    assert r.returncode == 0
    assert b"100%" in shown and b"3/3" in shown, shown
