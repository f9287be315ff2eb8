#!/usr/bin/env python3
"""How often Tembrix says what a listener expects, on the project's own case
tables (bench/cases/): numbers and symbols by `tembrix-cli normalize`, tones
and readings by `tembrix-cli pinyin --spoken`. Prints each category's share
and the cases that differ, for the tables written beside the rules and for
those written after them (*-unseen.tsv), which no rule was tuned on.

Usage: reading_cases.py TEMBRIX_CLI [CASES_FOLDER]
"""

import collections
import os
import subprocess
import sys


def load(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            category, text, expected = line.rstrip("\n").split("\t")
            rows.append((category, text, expected))
    return rows


def run(cli, command, texts):
    out = subprocess.run([cli] + command, input="".join(t + "\n" for t in texts).encode(),
                         capture_output=True, check=True).stdout.decode()
    return out.split("\n")[:len(texts)]


def main():
    cli = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "cases")
    for tables in ("", "-unseen"):
        total = collections.Counter()
        right = collections.Counter()
        print(f"== the tables{tables or ' written beside the rules'}")
        for name, command, said in (("numbers", ["normalize"], lambda line: line),
                                    ("readings", ["pinyin", "--spoken"], lambda line: line.split("\t", 1)[-1])):
            rows = load(os.path.join(folder, f"{name}{tables}.tsv"))
            try:
                lines = run(cli, command, [t for _, t, _ in rows])
            except subprocess.CalledProcessError:
                print(f"  {name}: this tembrix-cli cannot run {' '.join(command)}")
                continue
            for (category, text, expected), line in zip(rows, lines):
                total[category] += 1
                if said(line) == expected:
                    right[category] += 1
                else:
                    print(f"  {category}: {text} -> {said(line)} (expected {expected})")
        for category in total:
            print(f"{category}: {right[category]}/{total[category]} ({100 * right[category] / total[category]:.0f} %)")
        if total:
            print(f"all: {sum(right.values())}/{sum(total.values())} "
                  f"({100 * sum(right.values()) / sum(total.values()):.1f} %)")


if __name__ == "__main__":
    main()
