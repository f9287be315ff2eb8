#include "reading/TextWithUserWords.h"

#include "reading/Normalizer.h"

namespace reading {

std::u16string NormalizeWithUserWords(std::u16string_view text, const UserDictionary* words,
                                      std::vector<FixedReading>* readings)
{
    if (readings)
        readings->clear();
    if (!words)
        return Normalize(text);
    thread_local std::vector<UserMatch> matches;
    words->FindMatches(text, matches);
    if (matches.empty())
        return Normalize(text);
    // The stretches between the words are normalised each on its own: a
    // number beside a word is read as if the word were not there.
    std::u16string out;
    std::size_t pos = 0;
    for (const UserMatch& match : matches) {
        out += Normalize(text.substr(pos, match.start - pos));
        if (match.entry->IsReading()) {
            if (readings)
                readings->push_back({static_cast<std::uint32_t>(out.size()), match.length, match.entry});
            out += text.substr(match.start, match.length);
        } else {
            out += Normalize(match.entry->Replacement());
        }
        pos = match.start + match.length;
    }
    out += Normalize(text.substr(pos));
    return out;
}

}  // namespace reading
