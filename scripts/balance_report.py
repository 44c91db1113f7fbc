#!/usr/bin/env python3
"""Draws the balance report of `mergelanes balance` from its CSV files: one picture per quantity, the
median across seeds with the band from the minimum to the maximum, one colour per player profile, and
a prediction from the balance tables beside the measured curves where the tables give one. Writes PNGs
and an index.html that shows them all (offline: the pictures are files beside it).

Usage: balance_report.py REPORT_DIR TABLES_JSON
"""

import csv
import html
import json
import math
import os
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

# (column, title, unit); a column may be derived (see derived()).
QUANTITIES = [
    ("money", "Money held", "money"),
    ("money_earned", "Money earned per minute", "money / min"),
    ("coins", "Coins held", "coins"),
    ("coins_earned", "Coins earned per minute", "coins / min"),
    ("coins_spent", "Coins spent per minute", "coins / min"),
    ("unlocked_level", "Highest unlocked tower level", "level"),
    ("chosen_level", "Tower level the buy button buys", "level"),
    ("price", "Price of the chosen tower", "money"),
    ("price_minutes", "Price of the chosen tower in minutes of income", "minutes"),
    ("enemy_level", "Enemy level", "level"),
    ("enemy_health", "Base health of the enemy level", "health"),
    ("money_per_kill", "Money per kill", "money"),
    ("kills", "Kills per minute", "kills / min"),
    ("kills_Enemy", "Kills of common enemies per minute", "kills / min"),
    ("kills_CoinEnemy", "Kills of coin enemies per minute", "kills / min"),
    ("kills_FiveMoneyEnemy", "Kills of five-fold enemies per minute", "kills / min"),
    ("kills_BigEnemy", "Kills of big enemies per minute", "kills / min"),
    ("kills_boxes", "Tower boxes opened per minute", "kills / min"),
    ("kills_grow", "Kills of growing and shrinking enemies per minute", "kills / min"),
    ("power_level", "Power upgrade level", "level"),
    ("speed_level", "Speed upgrade level", "level"),
    ("offer_level", "Offer upgrade level", "level"),
    ("highest_level", "Highest tower level on the board", "level"),
    ("uptime_power", "Double power boost uptime", "share of the minute"),
    ("uptime_speed", "Double speed boost uptime", "share of the minute"),
    ("uptime_five", "Five-fold money uptime", "share of the minute"),
    ("popups", "Popups per minute", "popups / min"),
    ("hazards", "Hazards per minute", "hazards / min"),
    ("breakthroughs", "Enemies through per minute", "enemies / min"),
    ("adverts", "Adverts watched per minute", "adverts / min"),
]
HELD = ["money", "board", "screen", "nothing"]


def number(text):
    try:
        return float(text)
    except ValueError:
        return math.nan


def derived(row):
    kills = number(row["kills"])
    row["money_per_kill"] = number(row["money_earned"]) / kills if kills > 0 else math.nan
    row["kills_boxes"] = number(row["kills_TowerBox2"]) + number(row["kills_TowerBox4"])
    row["kills_grow"] = number(row["kills_GrowUpEnemy"]) + number(row["kills_GrowDownEnemy"])
    if number(row["price_minutes"]) < 0:
        row["price_minutes"] = math.nan


def base_health(tables, level):
    """Base health of an enemy level on the level-up rule of the tables."""
    e = tables["enemies"]
    if level <= 0:
        return 1.0
    h = float(e["healthLevel1"])
    for _ in range(2, int(level) + 1):
        h = math.floor(h * e["healthGrowth"])
    return h


def level_from_coins(coins):
    """Enemy level if every coin earned went to level-ups (level L costs 2 + 2L coins)."""
    level, cost = 0, 0.0
    while cost + 2 + 2 * level <= coins and level < 10000:
        cost += 2 + 2 * level
        level += 1
    return level


def band(values_by_seed):
    """Median, minimum and maximum per minute across seeds (minutes where every seed has a value)."""
    minutes = sorted(set.intersection(*(set(v) for v in values_by_seed.values())))
    med, lo, hi = [], [], []
    for m in minutes:
        vals = sorted(v[m] for v in values_by_seed.values() if not math.isnan(v[m]))
        if not vals:
            med.append(math.nan), lo.append(math.nan), hi.append(math.nan)
            continue
        n = len(vals)
        med.append(vals[n // 2] if n % 2 else (vals[n // 2 - 1] + vals[n // 2]) / 2)
        lo.append(vals[0])
        hi.append(vals[-1])
    return [m / 60.0 for m in minutes], med, lo, hi


def main():
    out, tables_path = sys.argv[1], sys.argv[2]
    with open(tables_path) as f:
        tables = json.load(f)
    rows = []
    with open(os.path.join(out, "curves.csv")) as f:
        for row in csv.DictReader(f):
            derived(row)
            rows.append(row)
    # player -> column -> seed -> minute -> value
    data = defaultdict(lambda: defaultdict(lambda: defaultdict(dict)))
    held = defaultdict(lambda: defaultdict(lambda: defaultdict(int)))
    coins_total = defaultdict(lambda: defaultdict(float))
    for row in rows:
        p, s, m = row["player"], row["seed"], int(row["minute"])
        coins_total[(p, s)]["sum"] += number(row["coins_earned"])
        data[p]["coins_total"][s][m] = coins_total[(p, s)]["sum"]
        for col, _, _ in QUANTITIES:
            data[p][col][s][m] = number(row[col]) if not isinstance(row[col], float) else row[col]
        held[p][m][row["held_back"]] += 1

    pictures = []
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    for col, title, unit in QUANTITIES:
        fig, ax = plt.subplots(figsize=(8, 4.2), dpi=100)
        for i, player in enumerate(sorted(data)):
            x, med, lo, hi = band(data[player][col])
            c = colours[i % len(colours)]
            ax.fill_between(x, lo, hi, color=c, alpha=0.25, linewidth=0)
            ax.plot(x, med, color=c, label=f"{player} (median, band: min-max over seeds)")
            if col == "money_per_kill":
                _, lev, _, _ = band(data[player]["enemy_level"])
                e = tables["enemies"]
                mean_draw = (e["healthDraw"][0] + e["healthDraw"][1]) / 2
                pred = [base_health(tables, l) * mean_draw if not math.isnan(l) else math.nan for l in lev]
                ax.plot(x, pred, color=c, linestyle="--", label=f"{player}: predicted from the tables")
            if col == "enemy_level":
                _, coins, _, _ = band(data[player]["coins_total"])
                pred = [level_from_coins(v) if not math.isnan(v) else math.nan for v in coins]
                ax.plot(x, pred, color=c, linestyle="--", label=f"{player}: predicted from coin income")
        if col in ("money", "money_earned", "price", "enemy_health", "money_per_kill"):
            ax.set_yscale("symlog")
        ax.set_title(title)
        ax.set_xlabel("game hours")
        ax.set_ylabel(unit)
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=8, loc="best")
        fig.tight_layout()
        name = f"{col}.png"
        fig.savefig(os.path.join(out, name))
        plt.close(fig)
        pictures.append((name, title))

    # What held the bot back: the share of seeds per minute, stacked, one picture per player.
    for player in sorted(held):
        minutes = sorted(held[player])
        fig, ax = plt.subplots(figsize=(8, 4.2), dpi=100)
        total = [sum(held[player][m].values()) for m in minutes]
        shares = [[held[player][m][r] / t if t else 0 for m, t in zip(minutes, total)] for r in HELD]
        ax.stackplot([m / 60.0 for m in minutes], shares, labels=HELD, alpha=0.8)
        ax.set_title(f"What held the bot back ({player}): share of seeds")
        ax.set_xlabel("game hours")
        ax.set_ylabel("share")
        ax.legend(fontsize=8, loc="upper right")
        fig.tight_layout()
        name = f"held_back_{player}.png"
        fig.savefig(os.path.join(out, name))
        plt.close(fig)
        pictures.append((name, f"What held the bot back ({player})"))

    milestones = []
    with open(os.path.join(out, "milestones.csv")) as f:
        milestones = list(csv.reader(f))
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write("<!doctype html><meta charset='utf-8'><title>Balance report</title>\n")
        f.write("<style>body{font-family:sans-serif;margin:2em}img{max-width:100%}"
                "table{border-collapse:collapse;font-size:12px}td,th{border:1px solid #ccc;padding:2px 6px}</style>\n")
        f.write("<h1>Balance report</h1>\n<p>Curves: <a href='curves.csv'>curves.csv</a>; milestones: "
                "<a href='milestones.csv'>milestones.csv</a>. Each picture shows the median over the seeds and a "
                "band from the minimum to the maximum; dashed lines are predictions from the balance tables.</p>\n")
        for name, title in pictures:
            f.write(f"<h2>{html.escape(title)}</h2>\n<img src='{html.escape(name)}' alt='{html.escape(title)}'>\n")
        f.write("<h2>Milestones (hours)</h2>\n<table>\n")
        for i, row in enumerate(milestones):
            cell = "th" if i == 0 else "td"
            f.write("<tr>" + "".join(f"<{cell}>{html.escape(c)}</{cell}>" for c in row) + "</tr>\n")
        f.write("</table>\n")


if __name__ == "__main__":
    main()
