"""The example notebook runs from top to bottom with the package as built, and shows what it
says: the sweep's points, two plots and the inheritance figures."""
import os
from pathlib import Path

import nbclient
import nbformat

NOTEBOOK = Path(__file__).resolve().parents[2] / "examples" / "experiment.ipynb"


def test_the_experiment_notebook_runs():
    nb = nbformat.read(NOTEBOOK, as_version=4)
    # The kernel inherits this environment, PYTHONPATH to the build's package included.
    os.environ.setdefault("PYDEVD_DISABLE_FILE_VALIDATION", "1")
    nbclient.NotebookClient(nb, timeout=300, kernel_name="python3", resources={"metadata": {"path": NOTEBOOK.parent}}
                            ).execute()
    outputs = [o for c in nb.cells if c.cell_type == "code" for o in c.outputs]
    assert not [o for o in outputs if o.output_type == "error"]
    images = [o for o in outputs if "image/png" in o.get("data", {})]
    text = "".join(o.get("text", "") for o in outputs if o.output_type == "stream")
    assert len(images) == 2
    assert "plorvane " + __import__("plorvane").__version__ in text
    assert "ants born," in text and "correlation of parent's and child's speed:" in text
    tables = [o["data"]["text/plain"] for o in outputs if "text/html" in o.get("data", {})]
    assert any("food_scope" in t and "food_capacity" in t for t in tables)
