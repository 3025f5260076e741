"""The simulation from Python: runs and batches as pandas tables, worlds to step and inspect.

    import plorvane
    df = plorvane.batch(range(1, 16), ticks=20000, every=100)
    w = plorvane.worlds(range(1, 16), ticks=20000)
    df = plorvane.sweep({"food_scope": ["program", "world"]}, ticks=20000, replicates=5)

``plorvane.distributed.batch`` and ``.worlds`` run the same on a Dask cluster; ``python3 -m
plorvane.batch`` does so from the command line and writes the runner's CSV.
"""
from ._api import CSV_COLUMNS, WORLD_COLUMNS, World, batch, read_csv, run, sweep, worlds
from ._params import parameters

__all__ = ["CSV_COLUMNS", "WORLD_COLUMNS", "World", "batch", "distributed", "parameters", "read_csv", "run",
           "sweep", "worlds"]


def __getattr__(name):
    # Dask takes a second to import; only those who use it pay for it.
    if name == "distributed":
        import importlib
        return importlib.import_module(".distributed", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
