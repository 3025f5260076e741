"""The package and its command when the machine or the caller misbehaves: no crash of the
interpreter, a clear exception or one line, no file lost. Every package case runs in a child
interpreter of its own, so that a crash fails its row instead of the whole suite."""
import os
import random
import signal
import subprocess
import sys
import time

import pytest

import plorvane.batch as command

# The address space this interpreter uses, and limits just above it.
PRELUDE = """
import resource, threading, time
import numpy as np
import plorvane
from plorvane import _plorvane

def limit_memory(extra_mib):
    in_use = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (in_use + extra_mib * 2**20, resource.RLIM_INFINITY))

def unlimit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

def raises(error, text, call, *args, **kwargs):
    try:
        call(*args, **kwargs)
    except error as e:
        assert text in str(e), f"{type(e).__name__}: {e}"
        return e
    raise AssertionError(f"no {error.__name__}")
"""

CALLS = [  # name, the code run after PRELUDE (it must end without an exception)
    ("no thread can be made", """
limit_memory(1)
raises(RuntimeError, "cannot start a thread", plorvane.batch, range(40), 100, jobs=64)
unlimit_memory()
assert len(plorvane.batch(range(2), 10)) == 20  # the interpreter goes on
"""),
    ("some threads can be made: the runs go on those", """
expected = plorvane.batch(range(40), 100, jobs=1)
limit_memory(24)
table = plorvane.batch(range(40), 100, jobs=64)
unlimit_memory()
assert table.equals(expected)
"""),
    ("rows that would wrap to 0 in 64 bits", """
t = time.monotonic()
raises(MemoryError, "33554432 runs of 549755813888 rows", _plorvane.run_seeds_columns, [0] * 2**25, 2**39, 1, 2, "csv")
assert time.monotonic() - t < 10, "refused before any tick"
"""),
    ("2**38 ticks say what is too large", """
raises(MemoryError, "2 runs of 274877906944 rows, more than this machine's memory", plorvane.batch, range(2), 2**38)
"""),
    ("the private functions check their arguments", """
raises(ValueError, "every must be in 1..", _plorvane.run_seeds_columns, [1], 10, 0, 1, "csv")
raises(ValueError, "jobs must be in 1..1024", _plorvane.run_seeds_columns, [1], 10, 1, 0, "csv")
raises(ValueError, "jobs must be in 1..1024", _plorvane.run_seeds_columns, [1], 10, 1, 5000, "worlds")
raises(ValueError, "ticks must be in 0..", _plorvane.run_seeds_columns, [1], 10**13, 1, 1, "csv")
raises(ValueError, "every must be in 1..", _plorvane.run_seeds_text, [1], 10, 0, 1, True, True)
raises(ValueError, "table must be", _plorvane.run_seeds_columns, [1], 10, 1, 1, "nope")
raises(ValueError, "is not a whole number", _plorvane.parse_whole_number, b"\\xff", 0, 9)
"""),
    ("a world too large for memory stops early", """
limit_memory(400)
t = time.monotonic()
raises(MemoryError, "the world table would take more than", plorvane.worlds, range(10**6), 10**6, jobs=2)
took = time.monotonic() - t
unlimit_memory()
# All ticks would take hours; the runs stop once the rows kept outgrow the room.
assert took < 60, took
assert len(plorvane.worlds([1], 3000)) > 0
"""),
    ("a signal handler looks at the World it interrupts", """
import signal
w = plorvane.World(1)
seen = []
signal.signal(signal.SIGALRM, lambda signo, frame: seen.append((w.ticks, len(w.ants))))
signal.setitimer(signal.ITIMER_REAL, 0.02, 0.02)
w.tick(5000000)
signal.setitimer(signal.ITIMER_REAL, 0)
assert seen and w.ticks == 5000000, seen
"""),
    ("four threads ticking one World", """
w = plorvane.World(1)
threads = [threading.Thread(target=lambda: [w.tick(50) for _ in range(1000)]) for _ in range(4)]
readers = [threading.Thread(target=lambda: [(w.grid, w.ants, w.labels, w.trace_line()) for _ in range(200)])]
for t in threads + readers:
    t.start()
for t in threads + readers:
    t.join()
assert w.ticks == 200000, w.ticks
# The same world as one thread's 200,000 ticks.
assert w.trace_line() == plorvane.World(1).tick(200000).trace_line()
"""),
]


@pytest.mark.parametrize("name,code", CALLS, ids=[c[0] for c in CALLS])
def test_a_call_leaves_the_interpreter_alive(name, code):
    r = subprocess.run([sys.executable, "-c", PRELUDE + code + "\nprint('ok')"], capture_output=True, text=True,
                       timeout=300)
    assert r.returncode == 0 and r.stdout.endswith("ok\n"), f"status {r.returncode}\n{r.stderr[-3000:]}"


def cli(args, **kw):
    return subprocess.Popen([sys.executable, "-m", "plorvane.batch", *args], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, **kw)


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as f:
                if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                    found.append(int(entry))
        except (OSError, ValueError, IndexError):
            pass
    return found


def same_file_by_two_names(d):
    (d / "a.csv").write_bytes(b"previous\n")
    os.link(d / "a.csv", d / "b.csv")
    return ["--csv", str(d / "a.csv"), "--worlds", str(d / "b.csv")]


COMMANDS = [  # name, the arguments (given the folder), the fault, exit status, in the one line of stderr
    ("one file under two spellings",
     lambda d: (d / "a.csv").write_bytes(b"previous\n") and ["--csv", str(d / "a.csv"), "--worlds", f"{d}/./a.csv"],
     None, 2, "--worlds: same file as --csv"),
    ("one file under two names", same_file_by_two_names, None, 2, "--worlds: same file as --csv"),
    ("a seed that is not UTF-8", lambda d: ["--seed", os.fsdecode(b"\xff"), "--csv", str(d / "a.csv")],
     None, 2, "--seed: '\\xff' is not a whole number"),
    ("SIGINT while the cluster starts", lambda d: ["--csv", str(d / "a.csv"), "--workers", "1"],
     "sigint", 130, "stopped; no file was written"),
    ("SIGINT while a FIFO target waits for its reader", lambda d: os.mkfifo(d / "f") or ["--csv", str(d / "f")],
     "sigint in the open", 130, "stopped; no file was written"),
]


def sleeping(pid):
    """Whether the process is in a sleep call (the FIFO's open waits in those)."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            return f.read().split()[0] in ("35", "230")  # nanosleep, clock_nanosleep on x86-64
    except (OSError, IndexError):
        return False


@pytest.mark.parametrize("name,args,fault,status,message", COMMANDS, ids=[c[0] for c in COMMANDS])
def test_command_faults(tmp_path, name, args, fault, status, message):
    argv = args(tmp_path)
    if "--seed" not in argv:
        argv = ["--seed", "1", *argv]
    def contents():  # a FIFO by its kind: reading it would wait for a writer
        return {p.name: p.read_bytes() if p.is_file() else "fifo" for p in tmp_path.iterdir()}
    before = contents()
    p = cli(["--ticks", "1000000000" if fault else "100", "--quiet", *argv])
    if fault:
        # The cluster is starting once the command has a worker process.
        started = (lambda: children(p.pid)) if fault == "sigint" else (lambda: sleeping(p.pid))
        deadline = time.monotonic() + 60
        while not started() and p.poll() is None and time.monotonic() < deadline:
            time.sleep(0.01)
        assert p.poll() is None, "ended before the signal"
        p.send_signal(signal.SIGINT)
        sent = time.monotonic()
    out, err = p.communicate(timeout=120)
    if fault:
        assert time.monotonic() - sent < 1.0
    assert p.returncode == status, err
    lines = [line for line in err.decode(errors="replace").splitlines()
             if line.startswith(command.PROG)]  # the cluster's own warnings aside
    assert len(lines) == 1 and message in lines[0], err
    assert b"Traceback" not in err, err
    assert contents() == before, "a file was touched"


def test_command_shares_a_sink(tmp_path):
    p = cli(["--seed", "1", "--ticks", "100", "--quiet", "--csv", "/dev/null", "--worlds", "/dev/null",
             "--workers", "1"])
    out, err = p.communicate(timeout=120)
    assert p.returncode == 0, err


def test_parse_arguments_fuzz():
    """Random argument lists, near-valid and not: parse_arguments returns options within their
    ranges or raises UsageError with one line; nothing else escapes."""
    rng = random.Random(30)
    words = list(command.OPTIONS) + ["--", "-", "--seed=", "--csv=", "--ticks=5", "--x", "x", "", "=", "--=",
                                     "1", "0", "-1", "4294967296", "1e3", " 7", "0x10", "\n", "a\nb", "--a\nb", "--seed=\n",
                                     os.fsdecode(b"\xff"), "\udcff", "--quiet=", "--help=1", "1000000000001",
                                     "tcp://h:1", "OUT", "/dev/null"]
    outcomes = {"ok": 0, "usage": 0}
    for _ in range(5000):
        argv = [rng.choice(words) for _ in range(rng.randint(0, 10))]
        if rng.random() < 0.5:  # a valid core, then noise
            argv = ["--seed", str(rng.randint(0, 2**32 - 1)), "--ticks", str(rng.randint(0, 10**12)),
                    "--csv", "OUT"] + argv[:rng.randint(0, 3)]
        try:
            o = command.parse_arguments(argv)
        except command.UsageError as e:
            text = str(e)
            assert text and "\n" not in text, (argv, text)
            outcomes["usage"] += 1
            continue
        outcomes["ok"] += 1
        if o.get("help"):
            continue
        for name, (lo, hi) in command.NUMBERS.items():
            if name[2:] in o:
                assert isinstance(o[name[2:]], int) and lo <= o[name[2:]] <= hi, (argv, o)
        assert "csv" in o or "worlds" in o
        assert not ("every" in o and "csv" not in o)
        assert not ("scheduler" in o and "workers" in o)
    assert outcomes["ok"] > 100 and outcomes["usage"] > 100, outcomes
