#pragma once
// The pauses of the voices that read through the reading front end. The
// engine, not eSpeak NG's clause handling, makes them: the text is read one
// clause at a time, the synthesiser's own quiet at each clause's ends is left
// out, and silence of a set length follows each clause. So a pause is exact,
// the same however the text is cut for the workers or for timing.
//
// The lengths at the usual speed, chosen by listening against narrated
// audiobooks:
//   clause (，、, —— and brackets)   250 ms
//   list or explanation (；：)       350 ms
//   sentence end (。！？)            600 ms
//   ellipsis (…… … ...)              800 ms
//   line break                       800 ms
//   blank line (a paragraph)       1,000 ms
//   before a chapter heading       1,200 ms
//   after a chapter heading          800 ms
// Closing quotes and brackets after a mark belong to it; a quote that opens
// or closes inside a sentence makes no pause. A run of marks (？！, 。”,
// 。 and a blank line) makes the longest of their pauses, not their sum.

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class Pause { None, Clause, List, Sentence, Ellipsis, LineBreak, Paragraph, AfterHeading, BeforeHeading };

// The pause's length at the usual speed, in milliseconds.
int PauseMilliseconds(Pause pause);

// The pause as samples at `sampleRate` (the synthesiser's: eSpeak NG's, or
// a natural voice's), for a rate of -10 to 10 and the user's scale (1 for
// the lengths above). Pauses shrink as the speech
// gets faster and grow as it slows, in proportion to the speed the rate table
// gives Mandarin (from 0 upwards a tenth power of three a step, below 0 equal
// steps down to the engine's slowest), but none is shorter than 40 % of its
// length at the usual rate times the scale.
std::uint32_t PauseSamples(Pause pause, int rate, double scale, unsigned sampleRate);

// The user's scale of every pause, and its bounds.
inline constexpr double kShortestPauseScale = 0.25;
inline constexpr double kLongestPauseScale = 4.0;

// One clause of a text: its words, then the marks, closing quotes, blank
// space and line breaks after them, and the pause they make.
struct TextClause {
    std::size_t start = 0;       // UTF-16 units into the text
    std::size_t wordsEnd = 0;    // where the marks after its words begin
    std::size_t end = 0;         // where the next clause starts
    Pause pause = Pause::None;
};

// The clauses of a text, one at a time. What stands before the first words
// makes no pause; a heading line is a clause of its own (or several, when it
// holds marks), with the pause before it and after it.
class TextClauses {
public:
    // `chapterStarts` (ascending) start a chapter as a heading line does;
    // with `chapterFollows` the text ends with the pause before a heading.
    explicit TextClauses(std::u16string_view text, std::vector<std::size_t> chapterStarts = {},
                         bool chapterFollows = false);
    bool Next(TextClause& clause);

private:
    // The pause the mark at m_text[i] makes, and how many units it takes;
    // None when it is no mark there.
    Pause MarkAt(std::size_t i, std::size_t& units) const;
    bool StartsHeadingLine(std::size_t lineStart) const;
    // Whether one of the chapter starts lies in [from, to].
    bool ChapterStartsIn(std::size_t from, std::size_t to) const;

    std::u16string_view m_text;
    std::vector<std::size_t> m_chapterStarts;
    bool m_chapterFollows;
    std::size_t m_pos = 0;
    bool m_inHeading = false;  // the clause being read is on a heading line
};

}  // namespace engine
