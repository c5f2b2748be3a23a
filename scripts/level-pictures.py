#!/usr/bin/env python3
"""Draws one picture per level for designers: the wall, its metal plates, the holds the level's
solution made and the path the climber took, with the lava's height when the level was won.

usage: scripts/level-pictures.py HOLDFAST OUT_DIR [LEVEL ...]

Plays each solution in data/levels/solutions/ headless (snapshots every few frames) and writes
OUT_DIR/level_NN.svg. The pictures are read off the game's own dump, so they show what the game
did, not what the data file hopes for."""

import json
import os
import subprocess
import sys
import tempfile

Root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
Every = 10  # frames between snapshots
Scale = 14  # pixels a metre
Margin = 24


def play(game, level, work):
    script = os.path.join(Root, "data", "levels", "solutions", f"level_{level:02d}.json")
    with open(script) as f:
        about = json.load(f)["about"]
    frames = int(about["time"] * 60) + 240
    dump = os.path.join(work, f"level_{level:02d}.json")
    save = os.path.join(work, f"save_{level:02d}")
    os.makedirs(save, exist_ok=True)
    at = ",".join(str(f) for f in range(Every, frames, Every))
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([game, "--headless", "--frames", str(frames), "--data", os.path.join(Root, "data"),
                    "--save-dir", save, "--input", script, "--dump", dump, "--dump-at", at],
                   check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(dump) as f:
        return about, json.load(f)


def component(obj, kind):
    for c in obj.get("components", []):
        if c["type"] == kind:
            return c["fields"]
    return None


def box(obj):
    """The front face of an object's box collider: (centre x, centre y, width, height)."""
    size = component(obj, "BoxCollider")["size"]
    centre = component(obj, "BoxCollider")["center"]
    sx, sy = obj["scale"][0], obj["scale"][1]
    return (obj["position"][0] + centre[0] * sx, obj["position"][1] + centre[1] * sy,
            size[0] * sx, size[1] * sy)


def draw(level, about, snapshots):
    prefix = f"Level {level}/"
    won_at = None
    path, lava_top = [], None
    for snap in snapshots:
        by_path = {o["path"]: o for o in snap["objects"]}
        climber = next((o for o in snap["objects"] if o.get("tag") == "Player" and "/" not in o["path"]),
                       None)
        if climber is not None and climber["active"]:
            path.append((climber["position"][0], climber["position"][1]))
        lava = by_path.get(prefix + "Lava")
        if lava is not None:
            lava_top = lava["position"][1]
        won = by_path.get("Canvas/Game Won Panel")
        if won_at is None and won is not None and won["active"]:
            won_at = snap["frame"]
    last = {o["path"]: o for o in snapshots[-1]["objects"]}
    wall = box(last[prefix + "Wall"])
    plates = [box(o) for p, o in last.items()
              if p.startswith(prefix) and o.get("tag") == "Metal" and component(o, "BoxCollider")]
    holds = []
    for p, o in last.items():
        arrow = component(o, "Arrow") if p.startswith("Arrows/") and p.count("/") == 1 else None
        if arrow and arrow.get("hasLanded"):
            rb = component(o, "Rigidbody")
            if rb and rb.get("isKinematic"):
                holds.append((o["position"][0], o["position"][1]))
    pickups = [(o["position"][0], o["position"][1]) for p, o in last.items()
               if p.startswith("Power Ups/") and p.count("/") == 1]
    finish = last[prefix + "Finish"]["position"][1]

    wx, wy, ww, wh = wall
    # At least wide enough for the title and the legend.
    side = max(1.5, (12.5 - ww) / 2)
    left, right = wx - ww / 2 - side, wx + ww / 2 + side
    bottom, top = -1.0, wy + wh / 2 + 1.5
    width = int((right - left) * Scale) + 2 * Margin
    height = int((top - bottom) * Scale) + 2 * Margin + 60

    def X(x):
        return Margin + (x - left) * Scale

    def Y(y):
        return Margin + 40 + (top - y) * Scale

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect width="{width}" height="{height}" fill="#f4f1ea"/>',
           f'<text x="{Margin}" y="16" font-size="13" font-weight="bold">Level {level}</text>',
           f'<text x="{Margin}" y="32">{about["shots"]} shots of {about["allowance"]}, '
           f'won at {about["time"]:.1f} s</text>']
    out.append(f'<rect x="{X(wx - ww / 2):.1f}" y="{Y(wy + wh / 2):.1f}" width="{ww * Scale:.1f}" '
               f'height="{wh * Scale:.1f}" fill="#c9a892" stroke="#6b4a3a"/>')
    for px, py, pw, ph in plates:
        out.append(f'<rect x="{X(px - pw / 2):.1f}" y="{Y(py + ph / 2):.1f}" width="{pw * Scale:.1f}" '
                   f'height="{ph * Scale:.1f}" fill="#8c96a0" stroke="#3c4650" stroke-width="1.5"/>')
    out.append(f'<line x1="{X(wx - ww / 2):.1f}" y1="{Y(finish):.1f}" x2="{X(wx + ww / 2):.1f}" '
               f'y2="{Y(finish):.1f}" stroke="#e0b020" stroke-width="3"/>')
    if lava_top is not None and lava_top > bottom:
        out.append(f'<rect x="{X(left):.1f}" y="{Y(lava_top):.1f}" width="{(right - left) * Scale:.1f}" '
                   f'height="{(lava_top - bottom) * Scale:.1f}" fill="#d0401080"/>')
    if len(path) > 1:
        points = " ".join(f"{X(x):.1f},{Y(y):.1f}" for x, y in path)
        out.append(f'<polyline points="{points}" fill="none" stroke="#1a5fb4" stroke-width="1.5" '
                   f'stroke-dasharray="4 2"/>')
    for hx, hy in holds:
        out.append(f'<circle cx="{X(hx):.1f}" cy="{Y(hy):.1f}" r="3.5" fill="#2a7a2a" stroke="#103010"/>')
    for ux, uy in pickups:
        out.append(f'<rect x="{X(ux) - 4:.1f}" y="{Y(uy) - 4:.1f}" width="8" height="8" fill="#e0c020" '
                   f'stroke="#605010" transform="rotate(45 {X(ux):.1f} {Y(uy):.1f})"/>')
    legend = [("#3c4650", "plate"), ("#2a7a2a", "hold"), ("#1a5fb4", "climb"), ("#d04010", "lava at the win")]
    for i, (colour, label) in enumerate(legend):
        lx, ly = Margin + (i % 2) * 62, height - 22 + (i // 2) * 14
        out.append(f'<rect x="{lx}" y="{ly - 8}" width="9" height="9" fill="{colour}"/>')
        out.append(f'<text x="{lx + 12}" y="{ly}">{label}</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    game, out_dir = sys.argv[1], sys.argv[2]
    levels = [int(a) for a in sys.argv[3:]] or list(range(1, 21))
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for level in levels:
            about, snapshots = play(game, level, work)
            with open(os.path.join(out_dir, f"level_{level:02d}.svg"), "w") as f:
                f.write(draw(level, about, snapshots))
            print(f"level {level}: {out_dir}/level_{level:02d}.svg")
    return 0


if __name__ == "__main__":
    sys.exit(main())
