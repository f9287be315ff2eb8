#include "engine/synthesis/SpeechText.h"

#include "platform/base/ClosingMarks.h"
#include "platform/base/Utf.h"

#include <algorithm>

namespace engine {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters after which a piece may end without cutting a sentence.
bool EndsSentence(char16_t c)
{
    switch (c) {
    case u'\n': case u'\r': case u'。': case u'！': case u'？': case u'；': case u'…':
    case u'.': case u'!': case u'?': case u';':
        return true;
    default:
        return false;
    }
}

bool EndsClause(char16_t c)
{
    return c == u'，' || c == u',' || c == u'、' || c == u' ' || c == u'\t' || c == u'：' || c == u':';
}

// Blank space within a line: what indents the paragraph that follows.
bool IsIndent(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000' || c == u'\u00A0';
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Whether a cut after text[i - 1] would split a number at its separator.
bool InsideNumber(std::u16string_view text, std::size_t i)
{
    return i >= 2 && i < text.size() && IsDigit(text[i - 2]) && IsDigit(text[i]) &&
           (text[i - 1] == u',' || text[i - 1] == u'.' || text[i - 1] == u':');
}

// A digit, or a separator with digits on both sides (1,234.5 or 12:30).
bool PartOfNumber(std::u16string_view text, std::size_t k)
{
    return k < text.size() && (IsDigit(text[k]) || InsideNumber(text, k + 1));
}

}  // namespace

std::string SpeechTextToUtf8(std::u16string_view text)
{
    // The synthesiser takes C strings: NUL characters cannot be in them.
    std::string out = Utf16ToUtf8(text);
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

SpeechTextPieces::SpeechTextPieces(std::u16string_view text, std::size_t maxUnits)
    : m_text(text), m_maxUnits(maxUnits < 2 ? 2 : maxUnits)
{
}

SpeechTextPieces::SpeechTextPieces(std::u16string_view text, std::size_t maxUnits, std::vector<std::size_t> cuts)
    : SpeechTextPieces(text, maxUnits)
{
    m_cuts = std::move(cuts);
}

bool SpeechTextPieces::Next(std::u16string_view& piece, bool& endsClause)
{
    if (m_pos >= m_text.size())
        return false;
    while (m_nextCut < m_cuts.size() && m_cuts[m_nextCut] <= m_pos)
        ++m_nextCut;
    std::size_t end = m_text.size();
    if (m_nextCut < m_cuts.size())
        end = std::min(end, m_cuts[m_nextCut]);
    if (end - m_pos > m_maxUnits) {
        end = m_pos + m_maxUnits;
        // Prefer the end of a sentence in the second half of the piece, then
        // the end of a clause; never split a surrogate pair.
        const std::size_t floor = m_pos + m_maxUnits / 2;
        std::size_t cut = 0;
        for (std::size_t i = end; i > floor && !cut; --i)
            if (EndsSentence(m_text[i - 1]) && !InsideNumber(m_text, i))
                cut = i;
        for (std::size_t i = end; i > floor && !cut; --i)
            if (EndsClause(m_text[i - 1]) && !InsideNumber(m_text, i))
                cut = i;
        if (!cut) {
            // No sentence or clause ends in reach: cut before a number rather
            // than through it, unless it fills half the piece.
            std::size_t start = end;
            while (start > floor && PartOfNumber(m_text, start - 1) && PartOfNumber(m_text, start))
                --start;
            const bool throughNumber = PartOfNumber(m_text, start - 1) && PartOfNumber(m_text, start);
            if (start < end && start > m_pos && !throughNumber)
                cut = start;
        }
        if (cut)
            end = cut;
        else if (IsHighSurrogate(m_text[end - 1]) && IsLowSurrogate(m_text[end]))
            --end;
    }
    piece = m_text.substr(m_pos, end - m_pos);
    std::size_t last = end;
    while (last > m_pos + 1 && (IsClosingMark(m_text[last - 1]) || IsIndent(m_text[last - 1])))
        --last;
    endsClause = EndsSentence(m_text[last - 1]) || EndsClause(m_text[last - 1]);
    m_pos = end;
    return true;
}

}  // namespace engine
