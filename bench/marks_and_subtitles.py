#!/usr/bin/env python3
"""How close chapter marks and subtitle lines fall to the sound they name.

Converts the first three chapters of the corpus novel into one file of each
type that holds chapter marks, with SRT subtitles, then decodes each file with
FFmpeg and, for every chapter mark (read back by ffprobe) and every subtitle
line, finds the first sound after the pause before it. Prints the largest
distance of each kind, for the aims of 50 ms (marks) and 150 ms (lines).

    python3 bench/marks_and_subtitles.py [build dir]
"""
import json
import os
import re
import subprocess
import sys
import tempfile

RATE = 22050
QUIET = 300  # about 1 % of full scale


def first_sound(samples, seconds):
    """Seconds from `seconds` to the first sound, looking from 0.1 s before."""
    at = int(seconds * RATE)
    k = max(0, at - RATE // 10)
    while k < len(samples) and abs(samples[k]) < QUIET:
        k += 1
    return (k - at) / RATE


def decoded(path):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", str(RATE), "-"],
                         check=True, capture_output=True).stdout
    import array
    samples = array.array("h")
    samples.frombytes(raw[: len(raw) // 2 * 2])
    return samples


def srt_starts(path):
    text = open(path, encoding="utf-8").read()
    return [int(h) * 3600 + int(m) * 60 + int(s) + int(ms) / 1000
            for h, m, s, ms in re.findall(r"^(\d+):(\d\d):(\d\d),(\d\d\d) -->", text, re.M)]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("TEMBRIX_BUILD_DIR", "build")
    corpus = os.environ.get("TEMBRIX_CORPUS_DIR", "../shared/corpus")
    cli = os.path.join(build, "bin", "tembrix-cli")
    text = open(os.path.join(corpus, "sanguo-gbk.txt"), encoding="gb18030").read()
    fourth = re.search(r"^第四回", text, re.M).start()
    with tempfile.TemporaryDirectory() as work:
        novel = os.path.join(work, "novel.txt")
        open(novel, "w", encoding="utf-8").write(text[:fourth])
        print(f"text: {fourth} characters, 3 chapters")
        for kind in ("m4b", "mp3", "opus", "ogg", "flac"):
            out = os.path.join(work, "novel." + kind)
            subprocess.run([cli, "convert", "-q", "--subtitles", "srt", "-o", out, novel], check=True)
            samples = decoded(out)
            chapters = json.loads(subprocess.run(["ffprobe", "-v", "error", "-show_chapters", "-of", "json", out],
                                                 check=True, capture_output=True).stdout)["chapters"]
            marks = [first_sound(samples, float(c["start_time"])) for c in chapters]
            lines = [first_sound(samples, t) for t in srt_starts(os.path.join(work, "novel.srt"))]
            worst_mark = max(marks, key=abs)
            worst_line = max(lines, key=abs)
            print(f"{kind:5} {len(samples) / RATE:8.1f} s  {len(marks)} marks: first sound after the mark "
                  f"{min(marks) * 1000:.0f}..{max(marks) * 1000:.0f} ms (largest {abs(worst_mark) * 1000:.0f} ms); "
                  f"{len(lines)} lines: {min(lines) * 1000:.0f}..{max(lines) * 1000:.0f} ms "
                  f"(largest {abs(worst_line) * 1000:.0f} ms)")


if __name__ == "__main__":
    main()
