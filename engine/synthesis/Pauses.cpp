#include "engine/synthesis/Pauses.h"

#include "engine/synthesis/EspeakEngine.h"
#include "platform/base/BlankText.h"
#include "platform/base/ChapterHeading.h"
#include "platform/base/ClosingMarks.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// No pause at a fast rate is shorter than this share of its usual length:
// below it the sentences of a fast reading run together.
constexpr double kShortestShare = 0.4;

bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The longer of two pauses.
Pause Longer(Pause a, Pause b)
{
    return PauseMilliseconds(b) > PauseMilliseconds(a) ? b : a;
}

}  // namespace

int PauseMilliseconds(Pause pause)
{
    switch (pause) {
    case Pause::None: return 0;
    case Pause::Clause: return 250;
    case Pause::List: return 350;
    case Pause::Sentence: return 600;
    case Pause::Ellipsis: return 800;
    case Pause::LineBreak: return 800;
    case Pause::Paragraph: return 1000;
    case Pause::AfterHeading: return 800;
    case Pause::BeforeHeading: return 1200;
    }
    return 0;
}

std::uint32_t PauseSamples(Pause pause, int rate, double scale, unsigned sampleRate)
{
    // How long the speech itself takes against rate 0, as the rate table
    // (WordsPerMinute) was measured to make it.
    rate = std::clamp(rate, -10, 10);
    const double slowest = static_cast<double>(EspeakEngine::kNormalWordsPerMinute) / EspeakEngine::kSlowestWordsPerMinute;
    const double speechShare = rate >= 0 ? std::pow(3.0, -rate / 10.0) : std::pow(slowest, -rate / 10.0);
    const double share = std::max(speechShare, kShortestShare);
    const double seconds = PauseMilliseconds(pause) / 1000.0 * share * std::clamp(scale, kShortestPauseScale, kLongestPauseScale);
    return static_cast<std::uint32_t>(std::llround(seconds * sampleRate));
}

TextClauses::TextClauses(std::u16string_view text, std::vector<std::size_t> chapterStarts, bool chapterFollows)
    : m_text(text), m_chapterStarts(std::move(chapterStarts)), m_chapterFollows(chapterFollows)
{
}

bool TextClauses::ChapterStartsIn(std::size_t from, std::size_t to) const
{
    const auto first = std::lower_bound(m_chapterStarts.begin(), m_chapterStarts.end(), from);
    return first != m_chapterStarts.end() && *first <= to;
}

Pause TextClauses::MarkAt(std::size_t i, std::size_t& units) const
{
    units = 1;
    const char16_t c = m_text[i];
    // An ASCII mark with a letter or digit right after it is part of a word
    // or a number (1,234.5, 12:30, U.S.), not a pause.
    const bool asciiMark = i + 1 >= m_text.size() || !IsAsciiLetterOrDigit(m_text[i + 1]);
    switch (c) {
    case u'\n':
        return Pause::LineBreak;
    case u'，': case u'、': case u'—': case u'（': case u'）': case u'【': case u'】':
        return Pause::Clause;
    case u',': case u'(': case u')': case u'[': case u']':
        return asciiMark ? Pause::Clause : Pause::None;
    case u'；': case u'：':
        return Pause::List;
    case u';': case u':':
        return asciiMark ? Pause::List : Pause::None;
    case u'。': case u'．': case u'！': case u'？':
        return Pause::Sentence;
    case u'!': case u'?':
        return asciiMark ? Pause::Sentence : Pause::None;
    case u'…': case u'⋯':
        return Pause::Ellipsis;
    case u'.':
        if (i + 2 < m_text.size() && m_text[i + 1] == u'.' && m_text[i + 2] == u'.') {
            units = 3;
            return Pause::Ellipsis;
        }
        return asciiMark ? Pause::Sentence : Pause::None;
    default:
        return Pause::None;
    }
}

bool TextClauses::StartsHeadingLine(std::size_t lineStart) const
{
    std::size_t lineEnd = m_text.find(u'\n', lineStart);
    if (lineEnd == std::u16string_view::npos)
        lineEnd = m_text.size();
    return ChapterHeading(m_text.substr(lineStart, lineEnd - lineStart)).has_value();
}

bool TextClauses::Next(TextClause& clause)
{
    if (m_pos >= m_text.size())
        return false;
    std::size_t i = m_pos;
    std::size_t units = 1;
    // Marks and blank space before the first words make no pause; they go
    // with the first clause.
    if (i == 0) {
        std::size_t lineStart = 0;
        while (i < m_text.size() && (MarkAt(i, units) != Pause::None || IsBlankSpace(m_text[i]) || IsClosingMark(m_text[i]))) {
            if (m_text[i] == u'\n')
                lineStart = i + 1;
            i += units;
        }
        m_inHeading = i < m_text.size() && (StartsHeadingLine(lineStart) || ChapterStartsIn(0, i));
    }
    clause.start = m_pos;
    while (i < m_text.size() && MarkAt(i, units) == Pause::None)
        ++i;
    clause.wordsEnd = i;

    // The marks, with the closing quotes and blank space among and after them.
    Pause pause = Pause::None;
    int lineBreaks = 0;
    std::size_t lineStart = 0;
    while (i < m_text.size()) {
        if (const Pause mark = MarkAt(i, units); mark != Pause::None) {
            pause = Longer(pause, mark);
            if (m_text[i] == u'\n') {
                ++lineBreaks;
                lineStart = i + 1;
            }
            i += units;
        } else if (IsBlankSpace(m_text[i]) || IsClosingMark(m_text[i])) {
            ++i;
        } else {
            break;
        }
    }
    if (lineBreaks >= 2)
        pause = Longer(pause, Pause::Paragraph);
    if (m_inHeading && (lineBreaks > 0 || i >= m_text.size())) {
        pause = Longer(pause, Pause::AfterHeading);
        m_inHeading = false;
    }
    // A chapter starts after these marks: at a heading line, or where the
    // book's own contents say, which may be a little before or after the
    // line's start.
    if (i < m_text.size() &&
        ((lineBreaks > 0 && StartsHeadingLine(lineStart)) || ChapterStartsIn(clause.wordsEnd + 1, i))) {
        pause = Longer(pause, Pause::BeforeHeading);
        m_inHeading = true;
    }
    if (i >= m_text.size() && m_chapterFollows)
        pause = Longer(pause, Pause::BeforeHeading);
    clause.end = i;
    clause.pause = pause;
    m_pos = i;
    return true;
}

}  // namespace engine
