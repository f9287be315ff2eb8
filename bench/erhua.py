#!/usr/bin/python3
"""How the Mandarin voice says erhua (那儿, 一点儿): for each word, the
syllables the front end writes (`tembrix-cli pinyin --spoken`), and the word
converted to WAV by `tembrix-cli convert` with the default voice: how long its
sound lasts, and the lowest third formant of the last 80 ms of its voiced
sound, beside the same word without 儿 (那), whose third formant is taken over
all its voiced sound. An r-coloured ending lowers the third formant; a second
syllable ér makes the word longer. With --before an earlier
build is measured in the same run, beside this one.

Usage: erhua.py [--before OLD_TEMBRIX_CLI] TEMBRIX_CLI
"""

import os
import statistics
import subprocess
import sys
import tempfile
import wave

import numpy

WORDS = ["那儿", "这儿", "哪儿", "事儿", "一会儿", "一点儿", "老伴儿", "哥们儿", "玩儿", "小孩儿", "一块儿", "花儿",
         "门儿", "味儿", "空儿", "好玩儿"]


def syllables(cli, text):
    out = subprocess.run([cli, "pinyin", "--spoken"], input=(text + "\n").encode(), capture_output=True,
                         check=True).stdout.decode()
    return out.split("\t", 1)[1].split()


def samples(cli, text, folder):
    source = os.path.join(folder, "text.txt")
    target = os.path.join(folder, "out.wav")
    with open(source, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    subprocess.run([cli, "convert", "-q", "-o", target, "--overwrite", source], check=False, capture_output=True)
    if not os.path.exists(target):
        subprocess.run([cli, "convert", "-q", "-o", target, source], check=True, capture_output=True)
    with wave.open(target) as w:
        rate = w.getframerate()
        x = numpy.frombuffer(w.readframes(w.getnframes()), dtype=numpy.int16).astype(float)
    os.remove(target)
    return x, rate


def lpc(frame, order=16):
    r = numpy.correlate(frame, frame, "full")[len(frame) - 1:len(frame) + order]
    a = numpy.zeros(order + 1)
    a[0] = 1
    e = r[0]
    for i in range(1, order + 1):
        k = -(r[i] + numpy.dot(a[1:i], r[i - 1:0:-1])) / e
        a[1:i + 1] = a[1:i + 1] + k * numpy.concatenate([a[i - 1:0:-1], [1]])
        e *= 1 - k * k
    return a


def sound(x, rate, ending):
    """The length of the sound (above −40 dBFS) and its third formant: the
    lowest of the last 80 ms (ending), or the median of all of it."""
    loud = numpy.nonzero(numpy.abs(x) > 328)[0]
    if len(loud) == 0:
        return 0, 0
    start, end = loud[0], loud[-1]
    emphasised = numpy.append(x[0], x[1:] - 0.95 * x[:-1])
    n, hop = int(0.025 * rate), int(0.01 * rate)
    f3 = []
    for s in range(max(start, end - int(0.08 * rate) - n) if ending else start, end - n, hop):
        frame = emphasised[s:s + n] * numpy.hamming(n)
        if numpy.sqrt(numpy.mean(frame ** 2)) < 200:
            continue
        roots = [z for z in numpy.roots(lpc(frame)) if numpy.imag(z) > 0]
        formants = sorted(f for f in (numpy.angle(z) * rate / (2 * numpy.pi) for z in roots) if f > 250)
        if len(formants) >= 3:
            f3.append(formants[2])
    if not f3:
        return (end - start) / rate, 0
    return (end - start) / rate, min(f3) if ending else statistics.median(f3)


def measure(cli, folder):
    rows = []
    for word in WORDS:
        plain = word.replace("儿", "")
        length, f3 = sound(*samples(cli, word, folder), True)
        plain_length, plain_f3 = sound(*samples(cli, plain, folder), False)
        rows.append((word, len(syllables(cli, word)), len(word), length, plain_length, f3, plain_f3))
    return rows


def main():
    args = sys.argv[1:]
    builds = []
    if args[:1] == ["--before"]:
        builds.append(("the earlier build", args[1]))
        args = args[2:]
    builds.insert(0, ("this build", args[0]))
    with tempfile.TemporaryDirectory() as folder:
        for name, cli in builds:
            rows = measure(cli, folder)
            print(f"== {name}")
            print("word      syllables/characters  length (without 儿)  F3 at the end (without 儿, its median)")
            for word, count, chars, length, plain_length, f3, plain_f3 in rows:
                print(f"{word:<8}  {count}/{chars}                  {length:.3f} s ({plain_length:.3f} s)"
                      f"     {f3:.0f} Hz ({plain_f3:.0f} Hz)")
            print(f"syllables: {sum(r[1] for r in rows)} for {sum(r[2] for r in rows)} characters; "
                  f"length with 儿 / without: {statistics.median(r[3] / r[4] for r in rows):.2f} (median); "
                  f"F3 drop at the end: {statistics.median(r[6] - r[5] for r in rows):.0f} Hz (median)")


if __name__ == "__main__":
    main()
