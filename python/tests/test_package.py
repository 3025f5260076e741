"""The wheel: built offline from a copy of the sources, installed into a prefix of its own and
imported from there, the same program as the runner beside it."""
import glob
import os
import shutil
import subprocess
import sys
from pathlib import Path

from conftest import headless

SOURCE = Path(__file__).resolve().parents[2]
# What the wheel's build reads: the CMake project, the sources, the package.
TREE = ["CMakeLists.txt", "pyproject.toml", "setup.py", "src", "app", "python"]


def test_wheel_installs_into_a_prefix_and_imports_from_there(tmp_path):
    copy = tmp_path / "source"
    copy.mkdir()
    for name in TREE:
        if (SOURCE / name).is_dir():
            shutil.copytree(SOURCE / name, copy / name, ignore=shutil.ignore_patterns("__pycache__"))
        else:
            shutil.copy2(SOURCE / name, copy / name)
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    subprocess.run([sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", tmp_path / "dist", copy],
                   check=True, capture_output=True, env=env)
    [wheel] = glob.glob(str(tmp_path / "dist" / "plorvane-*.whl"))
    prefix = tmp_path / "prefix"
    # --no-index: nothing may be fetched; numpy and pandas are the system's.
    subprocess.run([sys.executable, "-m", "pip", "install", "--no-index", "--no-build-isolation",
                    "--prefix", prefix, wheel], check=True, capture_output=True, env=env)
    [package] = glob.glob(str(prefix / "**" / "plorvane" / "__init__.py"), recursive=True)
    env["PYTHONPATH"] = str(Path(package).parents[1])
    probe = "import plorvane; print(plorvane.__file__); print(plorvane.__version__); " \
            "print(plorvane.World(3).tick(700).trace_line())"
    out = subprocess.run([sys.executable, "-c", probe], check=True, capture_output=True, text=True, cwd=tmp_path,
                         env=env).stdout.splitlines()
    assert out[0] == package
    assert out[1] == headless("--version").decode().split()[1]
    trace = headless("--seed", 3, "--ticks", 700, "--trace").decode().splitlines()
    assert out[2] == [line for line in trace if line.startswith("tick=")][-1]
