import io
import os
import subprocess

import pytest

import plorvane


def headless(*args):
    """The runner's standard output for these arguments; labels in the C locale."""
    exe = os.environ["PLORVANE_HEADLESS"]
    env = dict(os.environ, LC_ALL="C")
    return subprocess.run([exe, "--quiet", *map(str, args)], check=True, capture_output=True, env=env).stdout


def headless_csv(*args):
    return headless(*args, "--csv", "-")


@pytest.fixture
def read_runner_csv():
    return lambda *args: plorvane.read_csv(io.BytesIO(headless_csv(*args)))
