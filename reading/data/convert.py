#!/usr/bin/env python3
"""Converts the word list of @pinyin-pro/data, the readings of Unihan, the
neutral tones of CC-CEDICT and OpenCC's Traditional characters into the
reading dictionary that Tembrix loads (see reading/Dictionary.h for the
layout, which this script and the loader share).

Usage: convert.py COMPLETE_JSON UNIHAN_READINGS_BZ2 CEDICT_JSON TS_CHARACTERS ST_CHARACTERS OUTPUT_BIN CORRECTIONS...

TS_CHARACTERS and ST_CHARACTERS are OpenCC's character tables as text
("opencc_dict -f ocd2 -t text"): Traditional to Simplified and back. Each
CORRECTIONS file (corrections.txt, places.txt, names.txt) is read in order, a
later one overriding an earlier one.
"""

import bz2
import collections
import json
import math
import re
import struct
import sys
import unicodedata

MAGIC = b"TMBXRD\x00\x01"
VERSION = 2
TONE_MARKS = {"\u0304": "1", "\u0301": "2", "\u030c": "3", "\u0300": "4"}

# The frequency given to a word that the corrections add: that of a word
# heard now and then, neither rare nor common.
ADDED_WORD_FREQUENCY = 1e-10

# A character read, outside the words of the list, as most of the words that
# hold it read it (rather than as it reads standing alone) when at least this
# many words hold it and at least this share of them agree. Names and terms
# that are missing from the list are made of such morphemes.
COMPOUND_MIN_WORDS = 20
COMPOUND_MIN_SHARE = 0.8


def toned(syllable):
    """'lǚ' -> 'lv3'; a syllable without a mark has the neutral tone, 5."""
    tone = "5"
    letters = []
    for ch in unicodedata.normalize("NFD", syllable.lower()):
        if ch in TONE_MARKS:
            tone = TONE_MARKS[ch]
        elif ch == "\u0308":
            letters[-1] = "v"  # ü
        elif "a" <= ch <= "z":
            letters.append(ch)
    return "".join(letters) + tone


NUMERALS = "〇零一二三四五六七八九十百千万亿两"
DIGITS = "〇零一二三四五六七八九十"


def yi_would_change(word, k):
    """Whether the reader changes the tone of 一 at word[k] before the next
    syllable. Keep in step with ToneChanges.cpp."""
    if k + 1 >= len(word):
        return False
    if k > 0 and (word[k - 1] == "第" or word[k - 1] in NUMERALS):
        return False
    if k > 0 and word[k - 1] == "月" and word[k + 1] in "日号":
        return False
    return word[k + 1] not in DIGITS


def own_tones(word, syllables):
    """The list writes 一 and 不 with the tones they take before the next
    syllable (一个 yí gè, 不是 bú shì); the dictionary keeps their own tones,
    and the reader makes the changes when it speaks."""
    out = []
    for ch, s in zip(word, syllables):
        if ch == "一" and s in ("yi2", "yi4"):
            s = "yi1"
        elif ch == "不" and s == "bu2":
            s = "bu4"
        out.append(s)
    return out


# Characters that keep the neutral tone the word list gives them where
# CC-CEDICT does not list the word: particles and the suffixes of grammar.
# Elsewhere such a neutral tone becomes the character's full tone, as careful,
# read-aloud Mandarin says it.
PARTICLES = set("了着过的地得么们吗呢吧啊呀哇啦嘛哪咯喽呗嘞")
SUFFIXES = set("子头边")


def keeps_neutral(ch, last):
    return ch in PARTICLES or (last and ch in SUFFIXES)


def is_han(text):
    return all("\u3400" <= ch <= "\u9fff" or "\U00020000" <= ch <= "\U0003134f" for ch in text)


# The flags of a word record: whether CC-CEDICT gives the word a sense that
# is a verb (a definition "to ..."), or has the word and gives it none (a
# thing, a time, a quality: 太阳, 今天, 清醒). Keep in step with Dictionary.h.
FLAG_VERB = 1
FLAG_NO_VERB = 2


def read_cedict(path):
    """Each simplified word of Chinese characters in CC-CEDICT with its
    readings (lists of toned syllables), the readings its definitions give as
    "also pr." (父亲 fu4 qin1, also pr. fu4 qin5), and whether any of its
    definitions is a verb's."""
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    readings = collections.defaultdict(list)
    also = collections.defaultdict(list)
    verbs = {}

    def syllables(text):
        # The suffix 儿 is written r5: it is er with the neutral tone.
        said = [t.lower().replace("u:", "v") for t in re.findall(r"[A-Za-z:]+[1-5]", text)]
        return ["er5" if s == "r5" else s for s in said]

    for entry in entries:
        word = entry["simplified"]
        if not is_han(word):
            continue
        verbs[word] = verbs.get(word, False) or any(d.startswith("to ") for d in entry["english"])
        if len(word) < 2:
            continue
        said = syllables(entry["pinyin"])
        if len(said) == len(word):
            readings[word].append(said)
        for definition in entry["english"]:
            for alternative in re.findall(r"also pr\. \[([^\]]+)\]", definition):
                said = syllables(alternative)
                if len(said) == len(word):
                    also[word].append(said)
    senses = {word: FLAG_VERB if verb else FLAG_NO_VERB for word, verb in verbs.items()}
    return readings, also, senses


def doubled_alike(word, listed, syllables):
    """A doubled character (狗狗, 刘莉莉) says its second alike with the first:
    where the list gives the second the neutral tone and the conversion a full
    one (a word CC-CEDICT lacks), it is the first's, not some other tone of
    the syllable (狗狗 gǒu gou: gou3 gou3, not gou3 gou1)."""
    out = list(syllables)
    for k in range(1, len(word)):
        if word[k] == word[k - 1] and listed[k].endswith("5") and not out[k].endswith("5") and \
                letters(out[k]) == letters(out[k - 1]):
            out[k] = out[k - 1]
    return out


def letters(syllable):
    return syllable[:-1]


def neutral_tones(word, syllables, cedict, also, full_reading):
    """The word's syllables with CC-CEDICT's neutral tones. A syllable is
    neutral where every reading CC-CEDICT gives the word with those letters
    has it neutral, or an "also pr." reading does; full where CC-CEDICT reads
    it with a full tone only; and where CC-CEDICT gives both (东西 dōngxī,
    dōngxi), as the word list has it, for the context rules to decide. A word
    CC-CEDICT lacks keeps a neutral tone only on particles and suffixes.
    一 and 不 keep their own tones: the reader changes them."""
    out = list(syllables)
    known = cedict.get(word)
    inner = {} if known is not None else neutral_inside(word, cedict, also)
    for k, (ch, s) in enumerate(zip(word, syllables)):
        if ch in "一不":
            continue
        if known is None:
            if inner.get(k) == letters(s):
                out[k] = letters(s) + "5"
            elif s.endswith("5") and not keeps_neutral(ch, k == len(word) - 1):
                out[k] = full_reading(ch, s)
            continue
        tones = {r[k][-1] for r in known if letters(r[k]) == letters(s)}
        alternative = {r[k][-1] for r in also.get(word, []) if letters(r[k]) == letters(s)}
        if "5" in alternative or tones == {"5"}:
            out[k] = letters(s) + "5"
        elif tones and "5" not in tones and s.endswith("5"):
            out[k] = letters(s) + sorted(tones)[0]
        elif not tones and s.endswith("5") and not keeps_neutral(ch, k == len(word) - 1):
            out[k] = full_reading(ch, s)
    return out


def neutral_inside(word, cedict, also):
    """For a word CC-CEDICT lacks, the neutral tones of the words it holds
    that CC-CEDICT has (王先生 holds 先生, 好朋友 朋友): position -> letters."""
    found = {}
    for length in range(len(word) - 1, 1, -1):
        for start in range(0, len(word) - length + 1):
            part = word[start:start + length]
            if part not in cedict:
                continue
            for k in range(length):
                if part[k] in "一不" or start + k in found:
                    continue
                tones = {r[k][-1] for r in cedict[part]}
                alternative = {r[k][-1] for r in also.get(part, [])}
                if tones == {"5"} or "5" in alternative:
                    found[start + k] = letters(cedict[part][0][k])
    return found


def read_traditional(ts_path, st_path):
    """Characters that exist only in Traditional writing: OpenCC turns them
    into another character, and no Simplified text uses them (著 and 乾, which
    it also converts, are Simplified characters too)."""
    def table(path):
        rows = {}
        with open(path, encoding="utf-8") as f:
            for line in f:
                key, values = line.rstrip("\n").split("\t")
                rows[key] = values.split()
        return rows

    ts, st = table(ts_path), table(st_path)
    simplified = {v for values in ts.values() for v in values}
    return sorted(ord(k) for k, values in ts.items()
                  if len(k) == 1 and values[0] != k and k not in st and k not in simplified)


def utf16_units(text):
    data = text.encode("utf-16-le")
    return [struct.unpack_from("<H", data, i)[0] for i in range(0, len(data), 2)]


def read_unihan(path):
    """Every reading of each character, and the counted ones of kHanyuPinlu."""
    readings = collections.defaultdict(list)
    counted = {}
    customary = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, key, value = line.rstrip("\n").split("\t")
            ch = chr(int(code[2:], 16))
            if key == "kHanyuPinlu":
                counted[ch] = [(toned(m.group(1)), int(m.group(2)))
                               for m in re.finditer(r"([^\s(]+)\((\d+)\)", value)]
            if key == "kMandarin":
                customary[ch] = toned(value.split()[0])
            if key in ("kMandarin", "kHanyuPinlu", "kXHC1983", "kHanyuPinyin", "kTGHZ2013"):
                for token in value.split():
                    token = re.sub(r"\(\d+\)", "", token)
                    token = token.split(":", 1)[-1]
                    for s in token.split(","):
                        if s:
                            r = toned(s)
                            if r not in readings[ch]:
                                readings[ch].append(r)
    return readings, counted, customary


def read_corrections(path):
    """(characters: char -> reading alone, words: word -> readings)."""
    chars, words = {}, {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            text, readings = line.split("\t", 1)
            readings = readings.split()
            if len(readings) != len(text) or not all(re.fullmatch(r"[a-z]+[1-5]", r) for r in readings):
                raise SystemExit(f"{path}:{number}: one toned syllable for each character")
            if len(text) == 1:
                chars[text] = readings[0]
            else:
                words[text] = readings
    return chars, words


def main():
    complete_json, unihan_path, cedict_path, ts_path, st_path, output = sys.argv[1:7]
    with open(complete_json, encoding="utf-8") as f:
        source = json.load(f)
    char_corrections, word_corrections = {}, {}
    for corrections_path in sys.argv[7:]:
        chars, words_corrected = read_corrections(corrections_path)
        char_corrections.update(chars)
        word_corrections.update(words_corrected)
    cedict, also, senses = read_cedict(cedict_path)
    traditional = read_traditional(ts_path, st_path)
    readings, counted, customary = read_unihan(unihan_path)

    def full_reading(ch, syllable):
        """The character's reading with the syllable's letters and a full tone."""
        for r in readings.get(ch, []):
            if letters(r) == letters(syllable) and not r.endswith("5"):
                return r
        return syllable

    words = {}
    # Where the list says 一 unchanged although the rule would change it:
    # ordinals (一楼, 一号), names (闻一多), set phrases (统一战线).
    keeps_yi = set()
    for word, entry in source.items():
        syllables = entry[0].split()
        if len(syllables) != len(word):
            continue
        said = [toned(s) for s in syllables]
        words[word] = (doubled_alike(word, said, neutral_tones(word, own_tones(word, said), cedict, also,
                                                               full_reading)), float(entry[1]))
        for k, (ch, s) in enumerate(zip(word, said)):
            if ch == "一" and s == "yi1" and yi_would_change(word, k):
                keeps_yi.add((word, k))
    # Words that CC-CEDICT reads with a neutral tone and the list lacks
    # (今儿个, 二里头), with CC-CEDICT's reading.
    added = 0
    for word, said in cedict.items():
        if word in words or not any(s.endswith("5") for s in said[0]):
            continue
        syllables = own_tones(word, said[0])
        if all(s in readings.get(ch, []) or s.endswith("5") for ch, s in zip(word, syllables)) and \
                all(letters(s) in {letters(r) for r in readings.get(ch, [])} for ch, s in zip(word, syllables)):
            words[word] = (neutral_tones(word, syllables, cedict, also, full_reading), ADDED_WORD_FREQUENCY)
            added += 1
    for word, corrected in word_corrections.items():
        freq = words[word][1] if word in words else ADDED_WORD_FREQUENCY
        words[word] = (corrected, freq)
        keeps_yi = {(w, k) for (w, k) in keeps_yi if w != word}
    total = sum(freq for _, freq in words.values())

    # How the words of the list read each character.
    in_words = collections.defaultdict(collections.Counter)
    for word, (syllables, _) in words.items():
        if len(word) > 1:
            for ch, s in zip(word, syllables):
                in_words[ch][s] += 1

    chars = set(readings) | set(in_words) | {w for w in words if len(w) == 1} | set(char_corrections)
    char_rows = []
    for ch in sorted(chars, key=ord):
        if ch in char_corrections:
            alone = char_corrections[ch]
        elif ch in words:
            alone = words[ch][0][0]
        elif ch in counted:
            alone = max(counted[ch], key=lambda r: r[1])[0]
        elif ch in customary:
            alone = customary[ch]
        elif in_words.get(ch):
            alone = in_words[ch].most_common(1)[0][0]
        else:
            continue
        inside = alone
        votes = in_words.get(ch)
        # A corrected reading holds inside the words the list lacks too (the
        # given names and place names that use the character).
        if votes and ch not in char_corrections:
            best, n = votes.most_common(1)[0]
            all_votes = sum(votes.values())
            if best != alone and all_votes >= COMPOUND_MIN_WORDS and n >= COMPOUND_MIN_SHARE * all_votes:
                inside = best
        known = [alone] + [r for r in readings.get(ch, []) if r != alone]
        known += [r for r in (votes or {}) if r not in known]
        char_rows.append((ord(ch), alone, inside, known))

    syllable_set = set()
    for syllables, _ in words.values():
        syllable_set.update(syllables)
    for _, alone, inside, known in char_rows:
        syllable_set.update([alone, inside], )
        syllable_set.update(known)
    # Every tone of every syllable, so that the reader's rules can give any of
    # them (a particle's neutral tone, a surname's own reading).
    syllable_set |= {letters(x) + tone for x in syllable_set for tone in "12345"}
    syllable_list = sorted(syllable_set)
    if any(len(s) > 7 for s in syllable_list):
        raise SystemExit("a syllable longer than 7 letters")
    syllable_id = {s: i for i, s in enumerate(syllable_list)}

    # Words sorted by their UTF-16 units; a group for each first unit.
    entries = sorted(((utf16_units(w), w) for w in words), key=lambda e: e[0])
    units = []
    unit_syllables = []
    word_records = []
    groups = []
    kept = []
    for code_units, word in entries:
        syllables, freq = words[word]
        cost = min(65535, int(round(100 * -math.log(freq / total))))
        if not groups or groups[-1][0] != code_units[0]:
            groups.append([code_units[0], len(word_records), 0])
        groups[-1][2] += 1
        word_records.append((len(units), cost, len(code_units), senses.get(word, 0)))
        per_unit = []
        for k, (ch, s) in enumerate(zip(word, syllables)):
            if (word, k) in keeps_yi:
                kept.append(len(units) + len(per_unit))
            per_unit.append(syllable_id[s])
            if ord(ch) > 0xFFFF:
                per_unit.append(0xFFFF)  # the low surrogate has no syllable of its own
        units.extend(code_units)
        unit_syllables.extend(per_unit)
    max_cost = max(record[1] for record in word_records)

    reading_list = []
    char_records = []
    for code, alone, inside, known in char_rows:
        char_records.append((code, syllable_id[alone], syllable_id[inside], len(reading_list), len(known)))
        reading_list.extend(syllable_id[r] for r in known)

    def pad8(b):
        return b + b"\x00" * (-len(b) % 8)

    sections = [
        b"".join(s.encode("ascii").ljust(8, b"\x00") for s in syllable_list),
        b"".join(struct.pack("<HHII", unit, 0, first, count) for unit, first, count in groups),
        b"".join(struct.pack("<IHBB", offset, cost, length, flags) for offset, cost, length, flags in word_records),
        struct.pack("<%dH" % len(units), *units),
        struct.pack("<%dH" % len(unit_syllables), *unit_syllables),
        b"".join(struct.pack("<IHHIHH", code, a, i, off, n, 0) for code, a, i, off, n in char_records),
        struct.pack("<%dH" % len(reading_list), *reading_list),
        struct.pack("<%dI" % len(kept), *kept),
        struct.pack("<%dI" % len(traditional), *traditional),
    ]
    payload = b"".join(pad8(s) for s in sections)
    checksum = checksum64(payload)
    header = struct.pack("<8sIIIIIIIIHHIQI", MAGIC, VERSION, len(syllable_list), len(groups), len(word_records),
                         len(units), len(char_records), len(reading_list), len(payload), max_cost, 0, len(kept),
                         checksum, len(traditional))
    header = header.ljust(64, b"\x00")
    with open(output, "wb") as f:
        f.write(header + payload)
    neutral = sum(1 for syllables, _ in words.values() if any(x.endswith("5") for x in syllables))
    print(f"{len(word_records)} words ({added} from CC-CEDICT, {neutral} with a neutral tone), {len(units)} units, "
          f"{len(char_records)} characters, {len(syllable_list)} syllables, {len(kept)} unchanged 一, "
          f"{len(traditional)} Traditional characters, {64 + len(payload)} bytes")


def checksum64(data):
    """FNV-1a over 64-bit little-endian words (the payload is a multiple of 8
    bytes): fast to check at every start, and any damage changes it."""
    h = 0xCBF29CE484222325
    mask = (1 << 64) - 1
    for (word,) in struct.iter_unpack("<Q", data):
        h = ((h ^ word) * 0x100000001B3) & mask
    return h


if __name__ == "__main__":
    main()
