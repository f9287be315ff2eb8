#include "engine/synthesis/MandarinFrontEnd.h"

#include "reading/HanText.h"
#include "reading/SharedDictionary.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

namespace engine {

bool UsesReadingFrontEnd(const std::string& engineVoice)
{
    // The voice may be named by its language ("cmn-latn-pinyin") or by its
    // file within eSpeak NG's data ("sit/cmn-Latn-pinyin"), with a variant
    // after '+'.
    std::string name = engineVoice.substr(0, engineVoice.find('+'));
    name = name.substr(name.find_last_of('/') + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "cmn-latn-pinyin";
}

std::shared_ptr<const reading::Reader> ReaderForVoice(const std::string& engineVoice)
{
    if (!UsesReadingFrontEnd(engineVoice))
        return nullptr;
    const reading::SharedDictionaryLoad load = reading::SharedDictionary();
    if (!load.dictionary)
        return nullptr;
    // One reader for each dictionary loaded; made once, used by every voice.
    static std::mutex lock;
    static std::shared_ptr<const reading::Dictionary> madeFor;
    static std::shared_ptr<const reading::Reader> reader;
    std::lock_guard guard(lock);
    if (madeFor != load.dictionary) {
        reader = std::make_shared<const reading::Reader>(load.dictionary);
        madeFor = load.dictionary;
    }
    return reader;
}

namespace {

std::size_t SyllableCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t space = std::min(text.find(' ', i), text.size());
        count += space > i;
        i = space + 1;
    }
    return count;
}

// `text` without its first (or last) `count` words, or nothing when it has
// no more.
std::optional<std::string> WithoutWords(const std::string& text, std::size_t count, bool fromStart)
{
    std::string rest = text;
    for (std::size_t i = 0; i < count; ++i) {
        if (fromStart) {
            const std::size_t space = rest.find(' ');
            if (space == std::string::npos)
                return std::nullopt;
            rest.erase(0, space + 1);
        } else {
            const std::size_t space = rest.rfind(' ');
            if (space == std::string::npos)
                return std::nullopt;
            rest.erase(space);
        }
    }
    return rest;
}

}  // namespace

std::vector<reading::SpokenPart> SpeakInContext(const reading::Reader& reader, std::u16string_view piece,
                                                std::u16string_view before, std::u16string_view after,
                                                const reading::UserDictionary* words)
{
    // Only a run of Chinese characters across an end can hold a word cut
    // in two; each of them is one syllable in what the front end says.
    std::size_t takeBefore = 0;
    if (!piece.empty() && reading::IsHan(piece.front()))
        while (takeBefore < before.size() && reading::IsHan(before[before.size() - 1 - takeBefore]))
            ++takeBefore;
    std::size_t takeAfter = 0;
    if (!piece.empty() && reading::IsHan(piece.back()))
        while (takeAfter < after.size() && reading::IsHan(after[takeAfter]))
            ++takeAfter;
    std::vector<reading::SpokenPart> alone = reader.Speak(piece, words);
    if (takeBefore == 0 && takeAfter == 0)
        return alone;
    std::u16string whole(before.substr(before.size() - takeBefore));
    whole.append(piece).append(after.substr(0, takeAfter));
    std::vector<reading::SpokenPart> parts = reader.Speak(whole, words);
    const auto mandarin = reading::SpokenPart::Language::Mandarin;
    if (parts.empty() || parts.size() != alone.size() || parts.front().language != mandarin ||
        parts.back().language != mandarin)
        return alone;
    std::optional<std::string> first = WithoutWords(parts.front().text, takeBefore, true);
    if (!first)
        return alone;
    parts.front().text = std::move(*first);
    std::vector<bool>& firstStarts = parts.front().wordStarts;
    firstStarts.erase(firstStarts.begin(), firstStarts.begin() + std::min(takeBefore, firstStarts.size()));
    std::optional<std::string> last = WithoutWords(parts.back().text, takeAfter, false);
    if (!last)
        return alone;
    parts.back().text = std::move(*last);
    std::vector<bool>& lastStarts = parts.back().wordStarts;
    lastStarts.erase(lastStarts.end() - std::min(takeAfter, lastStarts.size()), lastStarts.end());
    // The characters around read as syllables of their own, or not at all.
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (SyllableCount(parts[i].text) != SyllableCount(alone[i].text))
            return alone;
    return parts;
}

std::string EnglishVoiceFor(const std::string& engineVoice)
{
    const std::size_t plus = engineVoice.find('+');
    return plus == std::string::npos ? std::string("en") : "en" + engineVoice.substr(plus);
}

}  // namespace engine
