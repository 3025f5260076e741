"""Progress bars for batches: a tqdm bar that the work reports to as (done, total)."""
import contextlib
import sys


def check(value):
    if value is not True and value is not False:
        raise TypeError(f"progress must be True or False, not {type(value).__name__}")
    return value


@contextlib.contextmanager
def bar(enabled, unit, file=None):
    """Yields on_progress(done, total) drawing a bar on file (default: standard error), or
    None when not enabled. The bar is closed when the block ends, however it ends."""
    if not enabled:
        yield None
        return
    from tqdm import tqdm

    shown = None

    def on_progress(done, total):
        nonlocal shown
        if shown is None:
            shown = tqdm(total=total, unit=unit, file=file or sys.stderr, dynamic_ncols=True)
        shown.update(done - shown.n)

    try:
        yield on_progress
    finally:
        if shown is not None:
            shown.close()
