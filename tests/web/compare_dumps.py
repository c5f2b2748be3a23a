#!/usr/bin/env python3
"""Compares two dumps (the JSON of --dump) snapshot by snapshot: the store and the events must be equal;
for everything else the first differing field is named. compare_dumps.py NATIVE.json PAGE.json"""
import json
import sys


def first_difference(a, b, path):
    if type(a) is not type(b):
        return path, a, b
    if isinstance(a, dict):
        for key in list(a.keys()) + [k for k in b.keys() if k not in a]:
            if key not in a or key not in b:
                return f"{path}.{key}", a.get(key, "<missing>"), b.get(key, "<missing>")
            found = first_difference(a[key], b[key], f"{path}.{key}")
            if found:
                return found
        return None
    if isinstance(a, list):
        for i, (x, y) in enumerate(zip(a, b)):
            found = first_difference(x, y, f"{path}[{i}]")
            if found:
                return found
        if len(a) != len(b):
            return f"{path}.length", len(a), len(b)
        return None
    return None if a == b else (path, a, b)


def main():
    native, page = (json.load(open(name)) for name in sys.argv[1:3])
    if len(native) != len(page):
        print(f"snapshots: native {len(native)}, page {len(page)}")
        return 1
    failed = 0
    for n, p in zip(native, page):
        frame = n.get("frame")
        for part in ("store", "events"):
            found = first_difference(n.get(part), p.get(part), part)
            if found:
                failed = 1
                print(f"frame {frame}: {found[0]} differs: native {found[1]!r}, page {found[2]!r}")
        rest = first_difference({k: v for k, v in n.items() if k not in ("store", "events")},
                                {k: v for k, v in p.items() if k not in ("store", "events")}, "")
        if rest:
            print(f"frame {frame}: first other difference at {rest[0]}: native {rest[1]!r}, page {rest[2]!r}")
    print("store and events equal" if not failed else "store or events differ")
    return failed


sys.exit(main())
