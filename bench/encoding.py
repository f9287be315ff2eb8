#!/usr/bin/python3
"""MP3, Opus and M4B encoded on every core, against an earlier build that
encodes on one thread, in one run.

1. The first 20,000 characters of the corpus novel converted by
   `tembrix-cli convert` into WAV, MP3, Opus and M4B by both builds, on every
   core, on two (taskset -c 0,1) and on one (taskset -c 0); builds and types
   taking turns, three rounds, medians. For each type: the wall time against
   the WAV's, the processor time (of every process, the workers' too, as
   `perf stat` counts it) against the WAV's, and the wall time against the
   limit the cores set (processor time / cores); and the speed-up from one
   core to two.
2. The joins: this build's files decoded beside the earlier build's (one
   encoder over the whole speech); the level of their difference in the
   100 ms around each join (found as the encoder finds them: the first
   pause after 15 s of a run) against everywhere else, and the codec's own
   noise (the earlier build's file against the WAV).

    python3 bench/encoding.py BUILD EARLIER_BUILD [CORPUS_NOVEL]
"""

import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy

TYPES = ["wav", "mp3", "opus", "m4b"]
CORES = [("every core", None), ("2 cores", "0,1"), ("1 core", "0")]
ROUNDS = 3


def text_of(corpus, folder):
    raw = open(corpus, "rb").read()
    text = raw.decode("gb18030", errors="replace")[:20000]
    path = os.path.join(folder, "text.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def convert(build, text, kind, out, cores=None, extra=()):
    command = [os.path.join(build, "bin", "tembrix-cli"), "convert", "-q", "--type", kind, "-o", out, text, *extra]
    if cores:
        command = ["taskset", "-c", cores] + command
    if os.path.exists(out):
        os.remove(out)
    # perf counts the processor time of the program and of every process it starts.
    perf = subprocess.run(["perf", "stat", "-x,", "-e", "task-clock", "--"] + command, capture_output=True, text=True,
                          check=True)
    return float(perf.stderr.strip().splitlines()[-1].split(",")[0]) / 1000


def timed(build, text, kind, out, cores):
    """The wall and processor seconds of one conversion."""
    start = time.perf_counter()
    cpu = convert(build, text, kind, out, cores)
    return time.perf_counter() - start, cpu


def decoded(path, rate):
    out = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar", str(rate), "-"],
                         capture_output=True, check=True).stdout
    return numpy.frombuffer(out, dtype=numpy.int16).astype(float)


def joins(samples, rate, packet):
    """The runs' starts as the writer cuts them (EncodingRuns.cpp)."""
    run, longest, quiet = int(15 * rate), int(45 * rate) // packet * packet, int(0.1 * rate)
    loud = numpy.abs(samples) > 2
    # The last loud sample at or before each place, for the quiet check.
    index = numpy.where(loud, numpy.arange(len(samples)), -1)
    last_loud = numpy.maximum.accumulate(index)
    cuts, start = [], 0
    while True:
        at = -(-(start + run) // packet) * packet
        found = None
        while at < start + longest and at + quiet <= len(samples):
            if last_loud[min(at + quiet, len(samples)) - 1] < at - quiet:
                found = at
                break
            at += packet
        if found is None:
            if start + longest + packet * 4 <= len(samples):
                found = start + longest
            else:
                return cuts
        cuts.append(found)
        start = found


def level(x):
    return 20 * math.log10(max(math.sqrt(numpy.mean(x * x)), 1e-9) / 32768)


def main():
    build, earlier = sys.argv[1:3]
    corpus = sys.argv[3] if len(sys.argv) > 3 else os.path.join(os.path.dirname(__file__), "../../shared/corpus/sanguo-gbk.txt")
    with tempfile.TemporaryDirectory() as folder:
        text = text_of(corpus, folder)
        results = {}
        for _ in range(ROUNDS):
            for name, cores in CORES:
                for kind in TYPES:
                    for label, b in (("this", build), ("earlier", earlier)):
                        out = os.path.join(folder, f"{label}.{kind}")
                        results.setdefault((name, label, kind), []).append(timed(b, text, kind, out, cores))
        ncores = {"every core": os.cpu_count(), "2 cores": 2, "1 core": 1}
        for name, _ in CORES:
            print(f"== {name} ({ncores[name]})")
            print("type   build     wall s   CPU s   wall/WAV  CPU/WAV  wall/(CPU/cores)")
            for label in ("earlier", "this"):
                wav_wall = statistics.median(w for w, _ in results[(name, label, "wav")])
                wav_cpu = statistics.median(c for _, c in results[(name, label, "wav")])
                for kind in TYPES:
                    wall = statistics.median(w for w, _ in results[(name, label, kind)])
                    cpu = statistics.median(c for _, c in results[(name, label, kind)])
                    print(f"{kind:<6} {label:<8} {wall:7.2f} {cpu:7.2f}   {wall / wav_wall:6.2f}   {cpu / wav_cpu:6.2f}"
                          f"   {wall / (cpu / ncores[name]):6.2f}")
        print("== the speed-up from one core to two (wall on 1 / wall on 2)")
        for label in ("earlier", "this"):
            print("  " + label + ": " + ", ".join(
                f"{kind} {statistics.median(w for w, _ in results[('1 core', label, kind)]) / statistics.median(w for w, _ in results[('2 cores', label, kind)]):.2f}"
                for kind in TYPES))

        # The joins, on files made on every core.
        wav = os.path.join(folder, "source.wav")
        convert(build, text, "wav", wav)
        wav48 = os.path.join(folder, "source48.wav")
        convert(build, text, "wav", wav48, extra=("--format", "48kHz 16 Bit Mono"))
        print("== the joins: this build against one encoder (the earlier build), 100 ms windows, dBFS")
        for kind, rate, packet, source in (("mp3", 22050, 576, wav), ("opus", 48000, 5760, wav48),
                                           ("m4b", 22050, 1024, wav)):
            ours_path, theirs_path = os.path.join(folder, f"j-this.{kind}"), os.path.join(folder, f"j-earlier.{kind}")
            convert(build, text, kind, ours_path)
            convert(earlier, text, kind, theirs_path)
            pcm = decoded(source, rate)
            ours, theirs = decoded(ours_path, rate), decoded(theirs_path, rate)
            n = min(len(pcm), len(ours), len(theirs))
            cuts = joins(pcm[:n], rate, packet)
            half = rate // 20
            at_joins = [level(ours[c - half:c + half] - theirs[c - half:c + half]) for c in cuts if half <= c < n - half]
            elsewhere = [level(ours[s:s + 2 * half] - theirs[s:s + 2 * half]) for s in range(0, n - 2 * half, 2 * half)]
            noise = [level(theirs[s:s + 2 * half] - pcm[s:s + 2 * half]) for s in range(0, n - 2 * half, 2 * half)]
            print(f"{kind}: {len(cuts)} joins; lengths {len(ours)} / {len(theirs)} / {len(pcm)} samples (this / one"
                  f" encoder / WAV); difference at the joins: max {max(at_joins):.1f}, median"
                  f" {statistics.median(at_joins):.1f}; elsewhere: median {statistics.median(elsewhere):.1f},"
                  f" 99th percentile {numpy.percentile(elsewhere, 99):.1f}; the codec's own noise: median"
                  f" {statistics.median(noise):.1f}, 99th percentile {numpy.percentile(noise, 99):.1f}")


if __name__ == "__main__":
    main()
