#!/usr/bin/env python3
"""The pauses of the Mandarin voice, against an earlier build and eSpeak NG's own voice.

1. The silence between the halves of 我们去公园散步X今天天气很好。 for each mark X, converted by
   tembrix-cli (22 kHz, rate 0) of this build and of an earlier one, beside eSpeak NG's own
   `espeak-ng -v cmn`: quiet below -44 dBFS for 40 ms or more, the longest such stretch, and
   "none" when it is no longer than the longest within the halves spoken alone.
2. The first three chapters of the corpus novel into one WAV file, with and without subtitles
   (their lengths, and whether the samples are the same), and their length against the earlier
   build's.
3. The WAV conversion time of those chapters, this build and the earlier one taking turns, three
   rounds; the medians.

    python3 bench/pauses.py BUILD EARLIER_BUILD [CORPUS]
"""
import array
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import wave

QUIET = 206  # -44 dBFS
SHORTEST = 40  # ms


def samples_of(path):
    with wave.open(path) as w:
        data = array.array("h", w.readframes(w.getnframes()))
        rate = w.getframerate()
        if w.getnchannels() > 1:
            data = data[:: w.getnchannels()]
    return data, rate


def longest_quiet(path):
    data, rate = samples_of(path)
    loud = [i for i, x in enumerate(data) if abs(x) > QUIET]
    if not loud:
        return 0
    longest = run = 0
    for x in data[loud[0] : loud[-1] + 1]:
        if abs(x) <= QUIET:
            run += 1
        else:
            longest = max(longest, run)
            run = 0
    ms = longest * 1000 / rate
    return ms if ms >= SHORTEST else 0


def tembrix(cli, text, out, *extra):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as f:
        f.write(text)
    try:
        subprocess.run([cli, "convert", "-q", f.name, "-o", out, *extra], check=True)
    finally:
        os.unlink(f.name)


def espeak(text, out):
    subprocess.run(["espeak-ng", "-v", "cmn", "-w", out, text], check=True)


def pause_table(cli, earlier, work):
    first, second = "我们去公园散步", "今天天气很好。"
    marks = [("。", "。"), ("line break", "\n"), ("blank line", "\n\n"), ("，", "，"), ("；", "；"),
             ("：", "："), ("……", "……"), ("！", "！"), ("？", "？")]
    makers = [("Tembrix now", lambda t, o: tembrix(cli, t, o)),
              ("Tembrix before", lambda t, o: tembrix(earlier, t, o)),
              ("espeak-ng -v cmn", espeak)]
    within = {}
    for name, make in makers:
        out = os.path.join(work, "half.wav")
        inner = 0
        for half in (first, second):
            make(half, out)
            inner = max(inner, longest_quiet(out))
        within[name] = inner
    print("| X | " + " | ".join(name for name, _ in makers) + " |")
    print("|---|" + "---|" * len(makers))
    for label, mark in marks:
        cells = []
        for name, make in makers:
            out = os.path.join(work, "pause.wav")
            make(first + mark + second, out)
            ms = longest_quiet(out)
            cells.append(f"{ms:.0f} ms" if ms > within[name] else "none")
        print(f"| {label} | " + " | ".join(cells) + " |")


def seconds_of(path):
    with wave.open(path) as w:
        return w.getnframes() / w.getframerate()


def novel(cli, earlier, corpus, work):
    with open(os.path.join(corpus, "sanguo-gbk.txt"), "rb") as f:
        text = f.read().decode("gb18030")
    end = re.search(r"^第四回", text, re.M).start()
    chapters = os.path.join(work, "chapters.txt")
    with open(chapters, "w", encoding="utf-8") as f:
        f.write(text[:end])
    print(f"\nfirst three chapters: {end} characters")
    plain, subtitled, before = (os.path.join(work, n) for n in ("plain.wav", "subtitled.wav", "before.wav"))
    times = {"now": [], "before": []}
    for _ in range(3):
        for name, program, out in (("now", cli, plain), ("before", earlier, before)):
            start = time.monotonic()
            subprocess.run([program, "convert", "-q", chapters, "-o", out], check=True)
            times[name].append(time.monotonic() - start)
    subprocess.run([cli, "convert", "-q", chapters, "-o", subtitled, "--subtitles", "srt"], check=True)
    same = samples_of(plain)[0] == samples_of(subtitled)[0]
    print(f"now: {seconds_of(plain):.2f} s without subtitles, {seconds_of(subtitled):.2f} s with "
          f"({'the same samples' if same else 'different samples'})")
    print(f"before: {seconds_of(before):.2f} s without subtitles; now / before = "
          f"{seconds_of(plain) / seconds_of(before):.3f}")
    now, earlier_time = statistics.median(times["now"]), statistics.median(times["before"])
    print(f"WAV conversion, median of three taking turns: now {now:.2f} s "
          f"({', '.join(f'{t:.2f}' for t in times['now'])}), before {earlier_time:.2f} s "
          f"({', '.join(f'{t:.2f}' for t in times['before'])}); now / before = {now / earlier_time:.3f}")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    cli = os.path.join(sys.argv[1], "bin", "tembrix-cli")
    earlier = os.path.join(sys.argv[2], "bin", "tembrix-cli")
    corpus = sys.argv[3] if len(sys.argv) > 3 else "../shared/corpus"
    with tempfile.TemporaryDirectory() as work:
        pause_table(cli, earlier, work)
        novel(cli, earlier, corpus, work)


if __name__ == "__main__":
    main()
