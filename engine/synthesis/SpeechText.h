#pragma once
// Preparing UTF-16 text for the synthesiser: pieces of bounded length that end
// at a sentence or line where possible, as UTF-8. An unpaired surrogate becomes
// U+FFFD and NUL characters are left out, so any text can be spoken.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The longest piece the voice gives the synthesiser at a time.
inline constexpr std::size_t kSpeechPieceUnits = 200;

class SpeechTextPieces {
public:
    // Pieces hold at most maxUnits UTF-16 units of the text. They are kept
    // short because the synthesiser, once told to stop, still reads the rest
    // of its piece in silence: a short piece is what lets speech stop at once.
    explicit SpeechTextPieces(std::u16string_view text, std::size_t maxUnits = kSpeechPieceUnits);
    // As above; no piece runs across one of the positions `cuts` (ascending),
    // so a piece starts at each.
    SpeechTextPieces(std::u16string_view text, std::size_t maxUnits, std::vector<std::size_t> cuts);

    // The next piece; false when the text is used up. endsClause tells
    // whether the piece ends at a sentence or clause (closing quotes and
    // brackets after it, and the indent of the next line, aside), where a
    // pause belongs.
    // A piece ends inside a number (1,234.5 or 12:30) only if the number
    // fills more than half of it.
    bool Next(std::u16string_view& piece, bool& endsClause);
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Where the next piece starts, in UTF-16 units.
    std::size_t Position() const { return m_pos; }

private:
    std::u16string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_maxUnits;
    std::vector<std::size_t> m_cuts;
    std::size_t m_nextCut = 0;  // the first of m_cuts past m_pos
};

// The whole text as UTF-8 under the same rules.
std::string SpeechTextToUtf8(std::u16string_view text);

}  // namespace engine
