#!/usr/bin/env python3
"""Doxygen's input filter for the public headers: their comments are
ordinary // comments, which this hands to Doxygen as documentation.

    doxygen_filter.py HEADER      (writes the filtered header to stdout)

- The comment block at the top of the file (before #pragma once)
  describes the file.
- A block of // lines on their own describes the declaration after it; a
  blank line between them leaves the block a plain comment (a note on the
  section that follows, not on one member).
- A // comment after code on the same line describes that line's member.
- The protected and private parts of a class are left out: the reference
  is of what a user of the class calls.
Line numbers are kept, so Doxygen's warnings point at the real lines.
"""
import re
import sys

OWN_LINE = re.compile(r"^(\s*)//(?![/!])(.*)$")
TRAILING = re.compile(r"^(.*?\S.*?)(\s+)//(?![/!<])(.*)$")


def in_string(code):
    """Whether a // at the end of `code` would sit inside a string literal."""
    return code.count('"') % 2 == 1


ACCESS = re.compile(r"^\s*(public|protected|private)\s*:\s*$")


def code_of(line):
    """The line without its // comment and string literals, for counting
    braces."""
    line = re.sub(r'"([^"\\]|\\.)*"', '""', line)
    line = re.sub(r"'([^'\\]|\\.)*'", "''", line)
    return line.split("//", 1)[0]


def hide_non_public(lines):
    """Wraps every protected or private part of a class in a conditional
    section that Doxygen skips, without moving a line."""
    out = []
    depth = 0
    hidden_at = None  # the brace depth of the class body being hidden
    for line in lines:
        m = ACCESS.match(line)
        if hidden_at is not None and m and depth == hidden_at:
            if m.group(1) == "public":
                line = "/** @endcond */ " + line
                hidden_at = None
            out.append(line)
            continue
        if hidden_at is None and m and m.group(1) != "public":
            out.append(line + " /** @cond */")
            hidden_at = depth
            continue
        code = code_of(line)
        for c in code:
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
                if hidden_at is not None and depth < hidden_at:
                    line = "/** @endcond */ " + line
                    hidden_at = None
        out.append(line)
    return out


def filter_lines(lines):
    out = []
    i = 0
    n = len(lines)
    # The file's own block.
    while i < n and OWN_LINE.match(lines[i]):
        m = OWN_LINE.match(lines[i])
        out.append(f"{m.group(1)}{'/** @file */ ' if i == 0 else ''}///{m.group(2)}")
        i += 1
    while i < n:
        line = lines[i]
        m = OWN_LINE.match(line)
        if m:
            # A block: documentation when the next line holds code.
            j = i
            while j < n and OWN_LINE.match(lines[j]):
                j += 1
            documents = j < n and lines[j].strip() != "" and not lines[j].lstrip().startswith("#")
            for k in range(i, j):
                mk = OWN_LINE.match(lines[k])
                out.append(f"{mk.group(1)}{'///' if documents else '//'}{mk.group(2)}")
            i = j
            continue
        t = TRAILING.match(line)
        if (t and not in_string(t.group(1)) and not line.lstrip().startswith("#")
                and t.group(1).strip() not in ("}", "};")):
            out.append(f"{t.group(1)}{t.group(2)}///<{t.group(3)}")
        else:
            out.append(line)
        i += 1
    return out


def main(argv):
    with open(argv[1], encoding="utf-8") as f:
        lines = f.read().split("\n")
    sys.stdout.write("\n".join(hide_non_public(filter_lines(lines))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
