"""A batch of runs, and the mean and spread of the ants over the ticks.

    PYTHONPATH=build/release/python /usr/bin/python3 examples/ants_over_ticks.py [picture.png]

Without a file name the figure opens in a window (or inline, in a notebook).
"""
import sys

import matplotlib.pyplot as plt

import plorvane

seeds = range(1, 33)
df = plorvane.batch(seeds, ticks=6000, every=20)  # one row per run and sampled tick

ants = df.groupby("tick")["ants"]
mean, low, high = ants.mean(), ants.quantile(0.1), ants.quantile(0.9)

fig, ax = plt.subplots(figsize=(9, 4.5))
ax.fill_between(mean.index, low, high, alpha=0.3, label="10 % to 90 % of the runs")
ax.plot(mean.index, mean, label="mean")
ax.set(xlabel="tick", ylabel="ants alive", title=f"Ants in {len(seeds)} runs, seeds {seeds[0]} to {seeds[-1]}")
ax.legend(loc="upper right")
fig.tight_layout()
if len(sys.argv) > 1:
    fig.savefig(sys.argv[1])
else:
    plt.show()
