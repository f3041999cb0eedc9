#!/usr/bin/env python3
"""Draws the balance chart of an autoplay report: for every level, the mean health and the mean
coins at the start of each wave and at the end of the match, over the seeds of the run, with the
lowest health seen as a band. Needs Debian's python3-matplotlib.

    python3 tools/plot_balance.py balance.csv balance.png
"""
import csv
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read(path):
    """{level: {"waves": [(label, [health...], [coins...])...], "strategy": name}}"""
    levels = defaultdict(lambda: defaultdict(lambda: ([], [])))
    strategy = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            level = int(row["level"])
            strategy[level] = row["strategy"]
            health, coins = levels[level][row["wave"]]
            health.append(int(row["health"]))
            coins.append(int(row["coins"]))
    out = {}
    for level, waves in levels.items():
        labels = sorted((w for w in waves if w != "end"), key=int) + (["end"] if "end" in waves else [])
        out[level] = {"strategy": strategy[level],
                      "waves": [(label, waves[label][0], waves[label][1]) for label in labels]}
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: plot_balance.py BALANCE.csv OUT.png")
    levels = read(sys.argv[1])
    if not levels:
        sys.exit("plot_balance: %s has no rows" % sys.argv[1])
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(9, 7), sharex=True)
    for level in sorted(levels):
        waves = levels[level]["waves"]
        xs = list(range(1, len(waves) + 1))
        mean_health = [sum(h) / len(h) for _, h, _ in waves]
        low_health = [min(h) for _, h, _ in waves]
        mean_coins = [sum(c) / len(c) for _, _, c in waves]
        line, = top.plot(xs, mean_health, marker="o", label="level %d" % level)
        top.fill_between(xs, low_health, mean_health, color=line.get_color(), alpha=0.15)
        bottom.plot(xs, mean_coins, marker="o", color=line.get_color(), label="level %d" % level)
    longest = max(len(v["waves"]) for v in levels.values())
    strategies = ", ".join(sorted(set(v["strategy"] for v in levels.values())))
    seeds = len(levels[min(levels)]["waves"][0][1])
    top.set_title("Health and coins at the start of each wave (%s, %d seeds; band: lowest health)"
                  % (strategies, seeds))
    top.set_ylabel("health (mean)")
    top.set_ylim(bottom=0)
    top.grid(alpha=0.3)
    top.legend(loc="lower left", ncol=5, fontsize="small")
    bottom.set_ylabel("coins (mean)")
    bottom.set_xlabel("wave (last point: the end of the match)")
    bottom.set_ylim(bottom=0)
    bottom.grid(alpha=0.3)
    bottom.set_xticks(range(1, longest + 1))
    fig.tight_layout()
    fig.savefig(sys.argv[2], dpi=80)


if __name__ == "__main__":
    main()
