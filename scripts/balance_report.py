#!/usr/bin/env python3
"""Draws the balance report of `mergelanes balance` from its CSV files: one picture per quantity, the
median across seeds with the band from the minimum to the maximum, one colour per player profile, and
a prediction from the balance tables beside the measured curves where the tables give one. Counts per
minute and shares of the minute are averaged over a window of game minutes first (the window grows
with the length of the run), so that a rare event's 0s and 1s read as a rate. Writes PNGs and an
index.html that shows them all, section by section (offline: the pictures are files beside it).

Usage: balance_report.py REPORT_DIR TABLES_JSON
"""

import csv
import html
import json
import math
import os
import sys
import warnings
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

# How a quantity is drawn: "level" as it stands at the end of each minute, "rate" (a count or share of
# each minute, or a level that swings from minute to minute) averaged over the window, "total" a count summed from the start (for counts that come in
# lumps too rare for a rate to read).
LEVEL, RATE, TOTAL = "level", "rate", "total"

# Sections of the report: (heading, [(column, title, unit, how)]); a column may be derived (derived()).
SECTIONS = [
    ("Money", [
        ("money", "Money held", "money", LEVEL),
        ("money_earned", "Money earned per minute", "money / min", RATE),
        ("money_per_kill", "Money per kill", "money", RATE),
        ("price", "Price of the chosen tower", "money", RATE),
        ("price_minutes", "Price of the chosen tower in minutes of income", "minutes", RATE),
    ]),
    ("Coins", [
        ("coins", "Coins held", "coins", RATE),
        ("coins_earned", "Coins earned so far", "coins", TOTAL),
        ("coins_from_enemies", "Coins from coin enemies so far", "coins", TOTAL),
        ("coins_from_popups", "Coins from the coin popup's free choice so far", "coins", TOTAL),
        ("coins_from_adverts", "Coins from the coin popup's advert so far", "coins", TOTAL),
        ("coins_spent", "Coins spent so far", "coins", TOTAL),
        ("coins_to_enemy_level", "Coins spent on enemy level-ups so far", "coins", TOTAL),
        ("coins_to_power", "Coins spent on the power upgrade so far", "coins", TOTAL),
        ("coins_to_speed", "Coins spent on the speed upgrade so far", "coins", TOTAL),
        ("coins_to_offer", "Coins spent on the offer upgrade so far", "coins", TOTAL),
        ("coins_to_towers", "Coins spent on towers so far", "coins", TOTAL),
    ]),
    ("Towers and enemies", [
        ("highest_level", "Highest tower level on the board", "level", LEVEL),
        ("unlocked_level", "Highest unlocked tower level", "level", LEVEL),
        ("chosen_level", "Tower level the buy button buys", "level", RATE),
        ("enemy_level", "Enemy level", "level", LEVEL),
        ("enemy_health", "Base health of the enemy level", "health", LEVEL),
    ]),
    ("Kills", [
        ("kills", "Kills per minute", "kills / min", RATE),
        ("kills_Enemy", "Kills of common enemies per minute", "kills / min", RATE),
        ("kills_CoinEnemy", "Kills of coin enemies per minute", "kills / min", RATE),
        ("kills_FiveMoneyEnemy", "Kills of five-fold enemies per minute", "kills / min", RATE),
        ("kills_BigEnemy", "Kills of big enemies per minute", "kills / min", RATE),
        ("kills_boxes", "Tower boxes opened per minute", "boxes / min", RATE),
        ("kills_grow", "Kills of growing and shrinking enemies per minute", "kills / min", RATE),
    ]),
    ("Upgrades", [
        ("power_level", "Power upgrade level", "level", LEVEL),
        ("speed_level", "Speed upgrade level", "level", LEVEL),
        ("offer_level", "Offer upgrade level", "level", LEVEL),
    ]),
    ("Boosts", [
        ("uptime_power", "Double power boost uptime", "share of the time", RATE),
        ("uptime_speed", "Double speed boost uptime", "share of the time", RATE),
        ("uptime_five", "Five-fold money uptime", "share of the time", RATE),
    ]),
    ("Popups", [
        ("popups", "Popups per minute", "popups / min", RATE),
        ("popups_box", "Box popups per minute", "popups / min", RATE),
        ("popups_chance", "Chance level-up popups per minute", "popups / min", RATE),
        ("popups_power", "Double power offers per minute", "popups / min", RATE),
        ("popups_speed", "Double speed offers per minute", "popups / min", RATE),
        ("popups_five", "Five-fold money offers per minute", "popups / min", RATE),
        ("popups_coin", "Coin popups per minute", "popups / min", RATE),
    ]),
    ("Hazards and breakthroughs", [
        ("breakthroughs", "Enemies through per minute", "enemies / min", RATE),
        ("hazards", "Hazards per minute", "hazards / min", RATE),
        ("hazards_DelDizuoTower", "Hazards that deleted a tower on a base, so far", "hazards", TOTAL),
        ("hazards_DelHebingTower", "Hazards that deleted a tower or box on the board, so far", "hazards", TOTAL),
        ("hazards_DelMoney", "Hazards that took a fifth of the money, so far", "hazards", TOTAL),
        ("hazards_DelDoublePowerPrg", "Hazards that emptied the double power bar, so far", "hazards", TOTAL),
        ("hazards_DelDoubleSpeedPrg", "Hazards that emptied the double speed bar, so far", "hazards", TOTAL),
    ]),
    ("Adverts", [
        ("adverts", "Adverts watched to the end per minute", "adverts / min", RATE),
        ("adverts", "Adverts watched to the end so far", "adverts", TOTAL),
    ]),
    ("What held the bot back", [
        ("held_money", "Next tower held by its price", "share of the time", RATE),
        ("held_board", "Next tower held by a full board", "share of the time", RATE),
        ("held_coins", "Next enemy level-up held by the coins (waves easy)", "share of the time", RATE),
        ("held_waves", "Next enemy level-up held by waves that are not easy", "share of the time", RATE),
        ("held_screen", "Everything held by a screen open (menu, popup, advert, hazard)", "share of the time", RATE),
    ]),
]
# Money and health span many orders of magnitude.
LOG_SCALE = {"money", "money_earned", "price", "enemy_health", "money_per_kill"}
# Fixed colours, so that a player looks the same in every picture; players not listed take the rest.
PLAYER_ORDER = ["steady", "ads", "noads", "idle"]
PLAYER_COLOURS = {"steady": "#1f77b4", "ads": "#d62728", "noads": "#ff7f0e", "idle": "#7f7f7f"}
OTHER_COLOURS = ["#2ca02c", "#9467bd", "#8c564b", "#e377c2", "#17becf", "#bcbd22"]


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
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


def smooth(values, window):
    """Centred moving mean over `window` minutes, skipping missing values (NaN where all are missing)."""
    if window <= 1:
        return values
    v = np.asarray(values, dtype=float)
    present = ~np.isnan(v)
    kernel = np.ones(window)
    sums = np.convolve(np.where(present, v, 0.0), kernel, mode="same")
    counts = np.convolve(present.astype(float), kernel, mode="same")
    with np.errstate(invalid="ignore", divide="ignore"):
        return np.where(counts > 0, sums / np.maximum(counts, 1), np.nan)


def band(values_by_seed, window=1, how=LEVEL):
    """Hours, and the median, minimum and maximum per minute across seeds, over the minutes every seed
    has; each seed's curve is first averaged over `window` minutes (a rate) or summed up (a total)."""
    minutes = sorted(set.intersection(*(set(v) for v in values_by_seed.values())))
    if not minutes:
        return [], [], [], []

    def curve(v):
        values = [v[m] for m in minutes]
        if how == TOTAL:
            return np.cumsum(np.nan_to_num(np.asarray(values, dtype=float)))
        return smooth(values, window) if how == RATE else np.asarray(values, dtype=float)

    table = np.array([curve(v) for v in values_by_seed.values()])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", category=RuntimeWarning)  # minutes without any value stay NaN
        med = np.nanmedian(table, axis=0)
        lo = np.nanmin(table, axis=0)
        hi = np.nanmax(table, axis=0)
    return [m / 60.0 for m in minutes], med, lo, hi


def colour_of(player, players):
    if player in PLAYER_COLOURS:
        return PLAYER_COLOURS[player]
    others = [p for p in players if p not in PLAYER_COLOURS]
    return OTHER_COLOURS[others.index(player) % len(OTHER_COLOURS)]


def ordered(players):
    known = [p for p in PLAYER_ORDER if p in players]
    return known + sorted(p for p in players if p not in PLAYER_ORDER)


def new_figure(title, subtitle):
    fig, ax = plt.subplots(figsize=(8, 4.2), dpi=100)
    ax.set_title(title + "\n", fontsize=12)
    ax.text(0.5, 1.02, subtitle, transform=ax.transAxes, ha="center", va="bottom", fontsize=8, color="#555")
    ax.grid(True, alpha=0.3)
    return fig, ax


def save(fig, ax, out, name):
    handles, labels = ax.get_legend_handles_labels()
    if handles:
        ax.legend(fontsize=8, loc="best")
    fig.tight_layout()
    fig.savefig(os.path.join(out, name))
    plt.close(fig)


def curve_picture(out, data, players, tables, col, title, unit, how, window):
    averaged = how == RATE and window > 1
    subtitle = "median over the seeds, band from the minimum to the maximum"
    if averaged:
        subtitle += f"; each seed averaged over {window} game minutes"
    fig, ax = new_figure(title, subtitle)
    for player in players:
        x, med, lo, hi = band(data[player][col], window, how)
        c = colour_of(player, players)
        ax.fill_between(x, lo, hi, color=c, alpha=0.2, linewidth=0)
        ax.plot(x, med, color=c, label=player)
        if col == "money_per_kill":
            _, lev, _, _ = band(data[player]["enemy_level"])
            e = tables["enemies"]
            mean_draw = (e["healthDraw"][0] + e["healthDraw"][1]) / 2
            pred = [base_health(tables, v) * mean_draw if not math.isnan(v) else math.nan for v in lev]
            ax.plot(x, pred, color=c, linestyle="--", linewidth=1,
                    label=f"{player}: base health of its median enemy level x mean draw")
        if col == "enemy_level":
            _, coins, _, _ = band(data[player]["coins_total"])
            pred = [level_from_coins(v) if not math.isnan(v) else math.nan for v in coins]
            ax.plot(x, pred, color=c, linestyle="--", linewidth=1,
                    label=f"{player}: if every coin earned went to level-ups")
    if col in LOG_SCALE:
        ax.set_yscale("symlog", linthresh=1)
    elif unit == "share of the time":
        ax.set_ylim(-0.02, 1.02)
    else:
        ax.set_ylim(bottom=0)
    ax.set_xlabel("game hours")
    ax.set_ylabel(unit)
    ax.set_xlim(left=0)
    save(fig, ax, out, picture_name(col, how))


def picture_name(col, how):
    return f"{col}_so_far.png" if how == TOTAL else f"{col}.png"


def milestone_picture(out, milestones, players, kind, title):
    """Hours to first reach each level: median over the seeds that reached it, band min-max."""
    fig, ax = new_figure(title, "median over the seeds that reached the level, band from the minimum to the "
                                "maximum; the number of seeds where not all did")
    for player in players:
        rows = sorted((int(r["level"]), r) for r in milestones if r["player"] == player and r["kind"] == kind)
        if not rows:
            continue
        c = colour_of(player, players)
        levels = [lv for lv, _ in rows]
        med = [number(r["median_hours"]) for _, r in rows]
        ax.fill_between(levels, [number(r["min_hours"]) for _, r in rows],
                        [number(r["max_hours"]) for _, r in rows], color=c, alpha=0.2, linewidth=0)
        ax.plot(levels, med, color=c, marker=".", markersize=3, label=player)
        seeds = len([k for k in rows[0][1] if k.startswith("seed_")])
        for lv, r in rows:
            reached = int(r["seeds_reached"])
            if reached < seeds:
                ax.annotate(str(reached), (lv, number(r["median_hours"])), fontsize=6, color=c,
                            xytext=(0, 4), textcoords="offset points", ha="center")
    ax.set_xlabel("tower level" if kind == "tower" else "enemy level")
    ax.set_ylabel("game hours")
    ax.set_ylim(bottom=0)
    save(fig, ax, out, f"milestones_{kind}.png")


def key_milestones(milestones, players):
    """Rows of the summary table: the hours to a few levels per player (median, range, seeds)."""
    marks = [("tower", lv) for lv in (10, 20, 30, 40, 50)] + [("enemy", lv) for lv in (5, 10, 15, 20, 25, 30)]
    by = {(r["player"], r["kind"], int(r["level"])): r for r in milestones}
    seeds = len([k for k in milestones[0] if k.startswith("seed_")]) if milestones else 0
    rows = []
    for player in players:
        cells = [player]
        for kind, lv in marks:
            r = by.get((player, kind, lv))
            if not r:
                cells.append("not reached")
                continue
            cell = (f"{number(r['median_hours']):.1f} h ({number(r['min_hours']):.1f}-"
                    f"{number(r['max_hours']):.1f})")
            if int(r["seeds_reached"]) < seeds:
                cell += f", {r['seeds_reached']} of {seeds} seeds"
            cells.append(cell)
        rows.append(cells)
    header = ["player"] + [f"{kind} {lv}" for kind, lv in marks]
    return header, rows


def table_html(header, rows):
    text = "<table>\n<tr>" + "".join(f"<th>{html.escape(c)}</th>" for c in header) + "</tr>\n"
    for row in rows:
        text += "<tr>" + "".join(f"<td>{html.escape(c)}</td>" for c in row) + "</tr>\n"
    return text + "</table>\n"


def main():
    out, tables_path = sys.argv[1], sys.argv[2]
    with open(tables_path) as f:
        tables = json.load(f)
    # player -> column -> seed -> minute -> value
    data = defaultdict(lambda: defaultdict(lambda: defaultdict(dict)))
    coins_total = defaultdict(float)
    last_minute = 0
    columns = [q[0] for _, quantities in SECTIONS for q in quantities]
    with open(os.path.join(out, "curves.csv")) as f:
        for row in csv.DictReader(f):
            derived(row)
            p, s, m = row["player"], row["seed"], int(row["minute"])
            last_minute = max(last_minute, m)
            coins_total[(p, s)] += number(row["coins_earned"])
            data[p]["coins_total"][s][m] = coins_total[(p, s)]
            for col in columns:
                v = row[col]
                data[p][col][s][m] = v if isinstance(v, float) else number(v)
    players = ordered(list(data))
    # About sixty points over the run: 10 minutes for 10 hours, an hour for 60.
    window = max(5, round(last_minute / 60))

    sections = []
    for heading, quantities in SECTIONS:
        pictures = []
        for col, title, unit, how in quantities:
            curve_picture(out, data, players, tables, col, title, unit, how, window)
            pictures.append((picture_name(col, how), title))
        sections.append((heading, pictures))

    with open(os.path.join(out, "milestones.csv")) as f:
        milestones = list(csv.DictReader(f))
    milestone_picture(out, milestones, players, "tower", "Time to first reach each tower level")
    milestone_picture(out, milestones, players, "enemy", "Time to first reach each enemy level")
    sections.insert(0, ("Milestones", [("milestones_tower.png", "Time to each tower level"),
                                       ("milestones_enemy.png", "Time to each enemy level")]))
    header, rows = key_milestones(milestones, players)
    with open(os.path.join(out, "milestones.csv")) as f:
        full = list(csv.reader(f))

    with open(os.path.join(out, "index.html"), "w") as f:
        f.write("<!doctype html><meta charset='utf-8'><title>Balance report</title>\n")
        f.write("<style>body{font-family:sans-serif;margin:2em;max-width:1700px}"
                ".grid{display:grid;grid-template-columns:repeat(auto-fill,minmax(640px,1fr));gap:12px}"
                "figure{margin:0}img{width:100%}figcaption{font-size:13px;color:#333}"
                "table{border-collapse:collapse;font-size:12px;margin-bottom:1em}"
                "td,th{border:1px solid #ccc;padding:2px 6px;white-space:nowrap}"
                "nav a{margin-right:1em}</style>\n")
        f.write("<h1>Balance report</h1>\n")
        f.write(f"<p>Players: {html.escape(', '.join(players))}; {len(data[players[0]]['money'])} seeds; "
                f"{last_minute / 60:.1f} game hours. Data: <a href='curves.csv'>curves.csv</a>, "
                "<a href='milestones.csv'>milestones.csv</a>. Each picture shows the median over the seeds and a "
                "band from the minimum to the maximum; counts per minute and shares of the time are each seed's "
                f"average over {window} game minutes; dashed lines are predictions from the balance tables.</p>\n")
        f.write("<nav>" + "".join(f"<a href='#s{i}'>{html.escape(h)}</a>" for i, (h, _) in enumerate(sections))
                + "<a href='#all'>All milestones</a></nav>\n")
        f.write("<h2>Hours to key levels (median, minimum-maximum)</h2>\n" + table_html(header, rows))
        for i, (heading, pictures) in enumerate(sections):
            f.write(f"<h2 id='s{i}'>{html.escape(heading)}</h2>\n<div class='grid'>\n")
            for name, title in pictures:
                f.write(f"<figure><img src='{html.escape(name)}' alt='{html.escape(title)}'>"
                        f"<figcaption>{html.escape(title)}</figcaption></figure>\n")
            f.write("</div>\n")
        f.write("<h2 id='all'>All milestones (hours)</h2>\n")
        f.write(table_html(full[0], full[1:]) if full else "")


if __name__ == "__main__":
    main()
