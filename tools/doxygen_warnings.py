#!/usr/bin/env python3
"""Reads Doxygen's warning log and fails on what the API reference may not
have: any warning about the documentation itself, and an undocumented
member in one of the given folders (the components). Undocumented members
elsewhere (the platform) are counted, not shown.

    doxygen_warnings.py LOG ROOT FOLDER... [-FOLDER...]

A FOLDER given as -FOLDER is left out of the strict ones (a sub-folder of
one of them).
"""
import os
import re
import sys

UNDOCUMENTED = re.compile(r"is not documented\.$|^.*: warning: Compound .* is not documented\.$")


def main(argv):
    log, root, folders = argv[1], os.path.abspath(argv[2]), argv[3:]
    strict = tuple(os.path.join(root, f) + os.sep for f in folders if not f.startswith("-"))
    lenient = tuple(os.path.join(root, f[1:]) + os.sep for f in folders if f.startswith("-"))
    with open(log, encoding="utf-8", errors="replace") as f:
        # A warning's follow-up lines (parameter lists) start with blanks.
        warnings = [w for w in re.split(r"\n(?=\S)", f.read()) if w.strip()]
    errors, let_through = [], 0
    for w in warnings:
        first = w.splitlines()[0]
        if UNDOCUMENTED.search(first) and (not first.startswith(strict) or first.startswith(lenient)):
            let_through += 1
        else:
            errors.append(w)
    for e in errors:
        print(e)
    if errors:
        print(f"docs: {len(errors)} warning(s)", file=sys.stderr)
        return 1
    if let_through:
        print(f"docs: {let_through} undocumented member(s) of the platform left out")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
