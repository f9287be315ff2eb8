#pragma once
// The reading front end for the Mandarin voices: from the user's text to what
// the voice is to say. Traditional text is read as Simplified, numbers and
// symbols become Chinese words, Chinese words get their pinyin by the
// dictionary and the context rules, 一 and 不 change their tones before the
// next syllable, a syllable of pinyin written with its tone mark is said as
// written, and Latin words are kept apart to be read in English.

#include "reading/HanReader.h"
#include "reading/ToneChanges.h"
#include "reading/TraditionalText.h"
#include "reading/UserDictionary.h"
#include "reading/WrittenPinyin.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace reading {

// One stretch of speech, in one language.
struct SpokenPart {
    enum class Language { Mandarin, English };
    Language language;
    // Mandarin: toned pinyin syllables with ASCII punctuation for the pauses
    // ("yin2 hang2 hang2 zhang3, ni3 hao3."), plus any character the reader
    // has no reading for, as it stands. English: the words as written. UTF-8.
    std::string text;
    // Mandarin: for each space-separated item of the text (a syllable with
    // the marks after it, or an unread character), whether a word starts
    // there, for the voices whose tone changes go by words. Empty for English.
    std::vector<bool> wordStarts;
};

class Reader {
public:
    explicit Reader(std::shared_ptr<const Dictionary> dictionary);

    // One token per code point of the text: the toned pinyin of a Chinese
    // character (ü as v, 5 for the neutral tone; the characters' own tones),
    // "-" for anything else. The user's words with a reading are read as
    // their entries say; replacements are not made.
    std::vector<std::string> PinyinTokens(std::u16string_view text, const UserDictionary* words = nullptr) const;

    // What the voice says for the text, in the order to say it, with the
    // user's words read as their entries say.
    std::vector<SpokenPart> Speak(std::u16string_view text, const UserDictionary* words = nullptr) const;

private:
    HanReader m_han;
    ToneChanges m_toneChanges;
    TraditionalText m_traditional;
    WrittenPinyin m_pinyin;  // a syllable written in the text with its tone mark (读qín嘛)
};

}  // namespace reading
