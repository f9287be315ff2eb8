#!/usr/bin/env python3
"""Accuracy of the marked polyphonic character, with its tone, on the
development set of ../shared/data/polyphones/: Tembrix's reading
(`tembrix-cli pinyin`) next to eSpeak NG's own reading (voice
cmn-latn-pinyin, its phonemes read back into pinyin), in one run.

The misses where the two readings differ only in that one of them has the
neutral tone are counted apart: the reader keeps the neutral tones the
dictionary (CC-CEDICT) gives, where a label may have the full tone.

Usage: pinyin_accuracy.py [--before OLD_TEMBRIX_CLI] TEMBRIX_CLI DATA_FOLDER [ERRORS_SHOWN]
With --before, an earlier build is scored in the same run, beside this one.
"""

import collections
import concurrent.futures
import re
import subprocess
import sys


def load(folder):
    sentences = open(f"{folder}/dev.sent", encoding="utf-8").read().split("\n")
    labels = open(f"{folder}/dev.lb", encoding="utf-8").read().split("\n")
    rows = []
    for s, l in zip(sentences, labels):
        if s:
            i = s.index("\u2581")
            rows.append((s.replace("\u2581", ""), i, l.replace("u:", "v")))
    return rows


def tembrix(cli, rows):
    text = "".join(plain + "\n" for plain, _, _ in rows)
    out = subprocess.run([cli, "pinyin"], input=text.encode(), capture_output=True, check=True).stdout.decode()
    return [line.split(" ")[i] for line, (_, i, _) in zip(out.split("\n"), rows)]


# eSpeak NG writes each syllable as phonemes with the tone as digits inside
# (yin2 → j'i35n); these are read back by the shape of its tones.
TONES = {"55": "1", "35": "2", "214": "3", "21": "3", "51": "4"}
SYLLABLE = re.compile(r"^(\D*?)(\d+)(\D*)$")


def phonemes(text):
    out = subprocess.run(["espeak-ng", "-v", "cmn-latn-pinyin", "-x", "-q", text], capture_output=True).stdout.decode()
    return [t for t in re.split(r"_\||\s+", out) if t and t != "_"]


def shape(token):
    token = token.replace("'", "").replace(",", "")
    m = SYLLABLE.match(token)
    if not m:
        return None
    return m.group(1) + m.group(3), TONES.get(m.group(2), "5")


def han(c):
    return "\u3400" <= c <= "\u9fff"


def espeak(rows, syllables):
    # The phonemes of every syllable, said alone, back to its letters.
    letters = {}
    for s in syllables:
        tokens = phonemes(s)
        if len(tokens) == 1 and shape(tokens[0]):
            letters.setdefault(shape(tokens[0])[0], s[:-1])

    # eSpeak NG reads the run of Chinese characters that holds the marked
    # one, so that its syllables line up with the characters.
    def run_of(plain, i):
        start, end = i, i + 1
        while start > 0 and han(plain[start - 1]):
            start -= 1
        while end < len(plain) and han(plain[end]):
            end += 1
        return plain[start:end], i - start

    runs = [run_of(plain, i) for plain, i, _ in rows]
    readings = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for (run, i), tokens in zip(runs, pool.map(lambda r: phonemes(r[0]), runs)):
            if len(tokens) != len(run):
                readings.append(None)
                continue
            s = shape(tokens[i])
            if not s:
                readings.append("?")
                continue
            tone = s[1]
            # Before a third tone eSpeak NG says a third tone as a second: it is a third.
            after = shape(tokens[i + 1]) if i + 1 < len(tokens) else None
            if tone == "2" and after and after[1] == "3" and tokens[i].rstrip("_").count("35"):
                tone = "3" if letters.get(s[0], "?") + "3" in syllables else tone
            readings.append(letters.get(s[0], "?") + tone)
    return readings


def neutral_only(reading, label):
    """The two differ only in that one of them has the neutral tone."""
    return reading[:-1] == label[:-1] and reading != label and "5" in (reading[-1], label[-1])


def main():
    args = sys.argv[1:]
    before = None
    if args and args[0] == "--before":
        before, args = args[1], args[2:]
    cli, folder = args[0:2]
    rows = load(folder)
    ours = tembrix(cli, rows)
    syllables = sorted({l for _, _, l in rows} | set(ours))
    theirs = espeak(rows, syllables)

    aligned = [k for k, r in enumerate(theirs) if r is not None]
    def score(readings, indices):
        right = sum(readings[k] == rows[k][2] for k in indices)
        syllable = sum(readings[k][:-1] == rows[k][2][:-1] for k in indices)
        return right / len(indices), syllable / len(indices)
    t_all, t_syl = score(ours, range(len(rows)))
    t_al, _ = score(ours, aligned)
    e_al, e_syl = score(theirs, aligned)
    print(f"sentences: {len(rows)}, of which eSpeak NG's syllables line up in {len(aligned)}")
    print(f"Tembrix (all {len(rows)}):        {100 * t_all:.1f} % with the tone, {100 * t_syl:.1f} % as a syllable")
    print(f"Tembrix (the {len(aligned)} aligned):  {100 * t_al:.1f} % with the tone")
    print(f"eSpeak NG (the {len(aligned)} aligned): {100 * e_al:.1f} % with the tone, {100 * e_syl:.1f} % as a syllable")
    for name, readings in (("Tembrix", ours),) + ((("the earlier build", tembrix(before, rows)),) if before else ()):
        right, _ = score(readings, range(len(rows)))
        neutral = sum(neutral_only(readings[k], rows[k][2]) for k in range(len(rows)))
        print(f"{name}: {100 * right:.2f} % with the tone; of the {sum(r != l for r, (_, _, l) in zip(readings, rows))} "
              f"misses, {neutral} differ only by a neutral tone ({100 * (right + neutral / len(rows)):.2f} % "
              f"counting those right)")
    if len(args) > 2:
        errors = collections.Counter((rows[k][0][rows[k][1]], rows[k][2], ours[k]) for k in range(len(rows))
                                     if ours[k] != rows[k][2])
        for (c, right, given), n in errors.most_common(int(args[2])):
            print(f"  {n:3d} {c} {right} read as {given}")


if __name__ == "__main__":
    main()
