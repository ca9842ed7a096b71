"""Builds the Python package durnix with setuptools and pybind11's helpers, offline: the
extension module from the sources of the layers it uses (core, pictures, screening, formats)
and its own, with the flags the CMake build gives them.

    python3 -m venv --system-site-packages v && v/bin/pip install --no-build-isolation .
"""

import re
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

ROOT = Path(__file__).resolve().parent
# The layers the module links, in the order of the CMake build; a folder that is not there
# (yet) is left out.
LAYERS = ["analysis", "geometry", "symmetry", "tables", "pictures", "screening", "formats",
          "python"]


def version() -> str:
    """The programs' version: project(durnix VERSION ...) of CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(durnix VERSION ([0-9.]+)", text).group(1)


def sources() -> list:
    files = []
    for layer in LAYERS:
        files += sorted(str(p.relative_to(ROOT)) for p in (ROOT / "src" / layer).rglob("*.cpp"))
    return files


ParallelCompile("DURNIX_BUILD_JOBS", default=4).install()

module = Pybind11Extension(
    "durnix._durnix",
    sources(),
    include_dirs=["src"],
    define_macros=[("DURNIX_VERSION", f'"{version()}"')],
    # Every stored single-precision value depends on the order of the operations before it:
    # no multiply and add may be fused, here as in the CMake build.
    extra_compile_args=["-ffp-contract=off", "-O2"],
    libraries=["z"],
    cxx_std=20,
)

setup(
    version=version(),
    package_dir={"": "python"},
    packages=["durnix"],
    package_data={"durnix": ["*.pyi", "py.typed"]},
    ext_modules=[module],
    cmdclass={"build_ext": build_ext},
    zip_safe=False,
)
