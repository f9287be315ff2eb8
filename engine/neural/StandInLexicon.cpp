#include "engine/neural/StandInLexicon.h"

#include "platform/base/Utf.h"

#include <algorithm>
#include <cctype>

namespace engine::neural {

namespace {

constexpr char32_t kFirstStandIn = 0x4E00;

bool IsLatinWord(std::string_view word)
{
    return !word.empty() && std::isalpha(static_cast<unsigned char>(word.front())) &&
           std::all_of(word.begin(), word.end(), [](unsigned char c) {
               return std::isalpha(c) || c == '\'' || c == '-';
           });
}

}  // namespace

StandInLexicon::StandInLexicon(const SyllableTable& table, std::string_view voiceLexicon)
{
    // The table is sorted, so a voice gives a syllable the same stand-in
    // every time it is loaded.
    char32_t next = kFirstStandIn;
    for (const auto& [syllable, tokens] : table) {
        std::string standIn;
        AppendUtf8(standIn, next++);
        m_text += standIn;
        for (const std::string& token : tokens)
            m_text += ' ' + token;
        m_text += '\n';
        m_standIns.emplace(syllable, std::move(standIn));
    }
    // The voice's Latin words, as its lexicon spells them; the library
    // lower-cases the words of the lexicon and of the text alike.
    for (std::size_t start = 0; start < voiceLexicon.size();) {
        std::size_t end = voiceLexicon.find('\n', start);
        if (end == std::string_view::npos)
            end = voiceLexicon.size();
        const std::string_view line = voiceLexicon.substr(start, end - start);
        start = end + 1;
        const std::size_t space = line.find_first_of(" \t");
        if (space == std::string_view::npos)
            continue;
        std::string word(line.substr(0, space));
        if (!IsLatinWord(word))
            continue;
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!m_words.insert(word).second)
            continue;
        m_text.append(line);
        m_text += '\n';
    }
}

std::string_view StandInLexicon::StandIn(std::string_view syllable) const
{
    const auto found = m_standIns.find(std::string(syllable));
    return found == m_standIns.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace engine::neural
