"""The wheel's build: the pure Python files from python/plorvane, and the extension module
built by CMake (its target alone: no window, no Qt, no tests) from the programs' sources.

The version is the CMake project's, so plorvane.__version__ and the programs' --version agree.
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    m = re.search(r"project\(\s*Plorvane\s+VERSION\s+([0-9][0-9.]*)", text)
    if not m:
        raise RuntimeError("CMakeLists.txt: no 'project(Plorvane VERSION ...)' to take the version from")
    return m.group(1)


class CMakeExtension(Extension):
    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class BuildWithCMake(build_ext):
    def build_extension(self, ext):
        build = Path(self.build_temp).resolve() / "cmake"
        build.mkdir(parents=True, exist_ok=True)
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DPLORVANE_PYTHON=ON", "-DPLORVANE_WITH_QT=OFF", "-DPLORVANE_TESTS=OFF",
                        "-DPLORVANE_BENCH=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
                       check=True, stdout=subprocess.DEVNULL)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", ext.target, "--parallel", jobs], check=True)
        built = sorted((build / "python" / "plorvane").glob("_plorvane*.so"))
        if len(built) != 1:
            raise RuntimeError(f"CMake built {len(built)} extension modules, expected one: {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(version=project_version(),
      ext_modules=[CMakeExtension("plorvane._plorvane", target="plorvane_python")],
      cmdclass={"build_ext": BuildWithCMake})
