#pragma once
// Subtitles beside an audio file: one line for each sentence of the text as
// the user wrote it, timed from the audio the voice made for it. LRC is what
// Chinese players show beside the sound; SRT what video players and most
// audiobook apps read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class SubtitleFormat { None, Lrc, Srt };

// The extension of a subtitle file: ".lrc" or ".srt".
std::u16string_view SubtitleExtension(SubtitleFormat format);

// A sentence: where its first character lies in the text, and its words as
// one line. Sentences end at 。！？!?…; (and a full stop before blank space),
// with the closing quotes and brackets after them, and at line breaks; a
// stretch holding nothing to read (blank space, punctuation) is none.
struct Sentence {
    std::size_t start = 0;
    std::u16string text;
};
std::vector<Sentence> SentencesOf(std::u16string_view text);

// A subtitle line: its sentence and when the audio reaches it.
struct TimedLine {
    double seconds = 0;
    std::u16string text;
};

struct SubtitleHeader {
    std::u16string title, artist, album;
};

// "[mm:ss.xx]" lines after the title, artist and album ("[ti:…]"); minutes
// past 99 are written in full.
std::string LrcText(const SubtitleHeader& header, const std::vector<TimedLine>& lines);
// Numbered cues "HH:MM:SS,mmm --> HH:MM:SS,mmm", each lasting until the next
// line starts, the last until `endSeconds`.
std::string SrtText(const std::vector<TimedLine>& lines, double endSeconds);
