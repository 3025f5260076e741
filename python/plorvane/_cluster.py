"""What a batch asks of its Dask cluster before it sends any work, and how the cluster's
failures are told: one ClusterError that names the scheduler's address and what happened.

Before a batch: the client is open, at least one worker has joined (within a timeout), and
every worker imports this very build of the package. A worker with another build would give
other numbers, or fail in the middle; better to refuse the batch up front.
"""
import concurrent.futures

from ._plorvane import VERSION

#: How long a batch waits for the first worker when none has joined, in seconds.
DEFAULT_TIMEOUT = 60.0

# Evaluated on each worker: a function of this package would have to be imported there to be
# called, and that import is what is being checked.
_VERSION_PROBE = "__import__('plorvane').__version__"


class ClusterError(RuntimeError):
    """The Dask cluster cannot run the batch, or stopped running it."""


def address(client):
    """The scheduler's address as the client knows it, also once it is closed."""
    scheduler = getattr(client, "scheduler", None)
    if scheduler is not None:
        return scheduler.address
    cluster = getattr(client, "cluster", None)
    if cluster is not None:
        return cluster.scheduler_address
    # A closed client has let go of its connection; what it was made with is all there is.
    given = getattr(client, "_start_arg", None)
    return given if isinstance(given, str) else "(unknown)"


def timeout(value):
    """Seconds, positive and finite; None means the default."""
    if value is None:
        return DEFAULT_TIMEOUT
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TypeError(f"timeout must be a number of seconds, not {type(value).__name__}")
    if not 0 < value < float("inf"):
        raise ValueError(f"timeout must be a positive number of seconds, got {value!r}")
    return float(value)


def _worker_versions(client):
    return client.run(eval, _VERSION_PROBE, on_error="return")


def ready(client, seconds):
    """Raises ClusterError unless the client is open and its workers, at least one, have this
    build of the package."""
    where = address(client)
    if client.status != "running":
        raise ClusterError(f"the Dask client of the scheduler at {where} is {client.status}; "
                           "make a new distributed.Client")
    try:
        client.wait_for_workers(1, timeout=seconds)
        versions = _worker_versions(client)
    except TimeoutError:
        raise ClusterError(f"no Dask worker has joined the scheduler at {where} within {seconds:g} s "
                           "(start workers, or give a longer timeout=)") from None
    except OSError as e:  # the scheduler went away while being asked
        raise lost(client, e) from None
    wrong = {w: v for w, v in versions.items() if v != VERSION}
    if wrong:
        worker, v = sorted(wrong.items())[0]
        has = (f"plorvane {v}" if isinstance(v, str)
               else f"no usable plorvane ({type(v).__name__}: {v})")
        raise ClusterError(f"{len(wrong)} of the {len(versions)} Dask workers of the scheduler at {where} "
                           f"do not have plorvane {VERSION} as this client has; {worker} has {has}. "
                           "Install the same build on every worker")


def lost(client, error):
    """The ClusterError for a batch whose cluster failed it: the scheduler lost (the client then
    cancels every task, naming only a task's key), tasks cancelled, or a failed connection."""
    where = address(client)
    if client.status != "running":
        return ClusterError(f"lost the Dask scheduler at {where} during the batch "
                            f"(the client is {client.status}); no result was kept")
    if isinstance(error, concurrent.futures.CancelledError):
        return ClusterError(f"the batch's tasks were cancelled on the Dask cluster of the scheduler at {where}")
    return ClusterError(f"the Dask cluster of the scheduler at {where} failed the batch: "
                        f"{type(error).__name__}: {error}")


def connect(where, seconds):
    """A client of the scheduler at where, or ClusterError if it cannot be reached in time."""
    from distributed import Client

    try:
        return Client(where, timeout=seconds)
    except (OSError, TimeoutError):
        raise ClusterError(f"cannot reach a Dask scheduler at {where} within {seconds:g} s") from None
