/*
 * Cuts a text into sentences worth a subtitle line, and writes timed lines out as LRC or SRT.
 * SentencesOf walks the text once; each stretch it cuts is trimmed, dropped if it holds no word
 * character, and kept with its offset in the uncut text. The two writers take lines that already
 * have their times and keep them in the order given, without sorting.
 */
#include "convert/job/Subtitles.h"

#include "platform/base/BlankText.h"
#include "platform/base/ClosingMarks.h"
#include "platform/base/OneLine.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

bool EndsSentence(char16_t c)
{
    return std::u16string_view(u"。！？!?…;；⋯").find(c) != std::u16string_view::npos;
}

bool IsLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

// A letter, a digit or a Chinese character: what a voice reads, unlike
// punctuation and blank space.
bool IsWordCharacter(char16_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    // × (0xD7) and ÷ (0xF7) sit among the Latin letters but count as signs.
    if (c < 0x3040)  // Latin and other alphabets, not the general and CJK punctuation
        return c >= 0xC0 && c < 0x2000 && c != 0xD7 && c != 0xF7;
    // Kana, the ideographs and what follows, but for the punctuation forms.
    return !(c >= 0xFE10 && c <= 0xFE6F) && !(c >= 0xFF00 && c <= 0xFF0F) && !(c >= 0xFF1A && c <= 0xFF20) &&
           !(c >= 0xFF3B && c <= 0xFF40) && !(c >= 0xFF5B && c <= 0xFF65);
}

bool HasWords(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), IsWordCharacter);
}

}  // namespace

std::u16string_view SubtitleExtension(SubtitleFormat format)
{
    return format == SubtitleFormat::Srt ? u".srt" : u".lrc";
}

std::vector<Sentence> SentencesOf(std::u16string_view text)
{
    std::vector<Sentence> sentences;
    auto add = [&](std::size_t from, std::size_t to) {
        const std::u16string_view raw = text.substr(from, to - from);
        const std::u16string_view trimmed = TrimmedOfBlank(raw);
        if (!HasWords(trimmed))
            return;
        // The offset is taken from the trimmed view, before AsOneLine makes its own string, so it
        // still points into the caller's text.
        sentences.push_back({from + static_cast<std::size_t>(trimmed.data() - raw.data()), AsOneLine(trimmed)});
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        std::size_t end = 0;
        if (IsLineBreak(c)) {
            // In "\r\n" the "\n" becomes a stretch of its own, which add drops.
            end = i + 1;
        } else if (EndsSentence(c) || (c == u'.' && (i + 1 == text.size() || IsBlankSpace(text[i + 1])))) {
            // A full stop cuts only before blank space or at the end, so "3.14" stays whole. The
            // loop then takes in the rest of a run such as "？！」", so that no mark opens the next
            // sentence.
            end = i + 1;
            while (end < text.size() && (EndsSentence(text[end]) || IsClosingMark(text[end])))
                ++end;
        }
        if (end) {
            add(start, end);
            start = end;
            // The loop's ++i then lands on end, the first character not yet taken.
            i = end - 1;
        }
    }
    add(start, text.size());
    return sentences;
}

namespace {

std::string LrcTime(double seconds)
{
    // Rounding once, before the split, lets the carry through: 59.996 s gives 6000, so
    // "[01:00.00]" and not 60 seconds.
    const long long centiseconds = std::llround(std::max(seconds, 0.0) * 100);
    char text[40];
    std::snprintf(text, sizeof text, "[%02lld:%02lld.%02lld]", centiseconds / 6000, centiseconds / 100 % 60,
                  centiseconds % 100);
    return text;
}

std::string SrtTime(double seconds)
{
    const long long ms = std::llround(std::max(seconds, 0.0) * 1000);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

}  // namespace

std::string LrcText(const SubtitleHeader& header, const std::vector<TimedLine>& lines)
{
    std::string text;
    auto tag = [&](const char* name, const std::u16string& value) {
        if (!value.empty())
            text += std::string("[") + name + ":" + Utf16ToUtf8(AsOneLine(value)) + "]\n";
    };
    tag("ti", header.title);
    tag("ar", header.artist);
    tag("al", header.album);
    for (const TimedLine& line : lines)
        text += LrcTime(line.seconds) + Utf16ToUtf8(line.text) + "\n";
    return text;
}

std::string SrtText(const std::vector<TimedLine>& lines, double endSeconds)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A last line that starts after endSeconds gets a cue of no length, not one that ends
        // before it starts.
        const double end = i + 1 < lines.size() ? lines[i + 1].seconds : std::max(endSeconds, lines[i].seconds);
        text += std::to_string(i + 1) + "\n" + SrtTime(lines[i].seconds) + " --> " + SrtTime(end) + "\n" +
                Utf16ToUtf8(lines[i].text) + "\n\n";
    }
    return text;
}
