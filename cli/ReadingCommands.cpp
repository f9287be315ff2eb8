// `pinyin` and `normalize`: the reading front end line by line.

#include "cli/Commands.h"
#include "cli/DictionaryReport.h"

#include "platform/base/Utf.h"
#include "reading/Reader.h"
#include "reading/SharedDictionary.h"
#include "reading/TextWithUserWords.h"

#include <functional>
#include <istream>
#include <sstream>
#include <ostream>

namespace cli {

namespace {

// Runs `each` on every line of the input as UTF-16; stops at a line that is
// not UTF-8 and says which.
int ForEachLine(std::istream& in, std::ostream& messages, const std::function<void(std::u16string_view)>& each)
{
    std::string line;
    std::u16string text;
    for (unsigned long number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!Utf8ToUtf16(line, text)) {
            messages << "tembrix-cli: line " << number << " of the input is not valid UTF-8.\n";
            return kExitBadInput;
        }
        each(text);
    }
    return kExitOk;
}

}  // namespace

// What the voice is handed, as a listener would write it down: the syllables
// with their tones after the changes of 一 and 不, separated by spaces, and
// English parts in brackets; pauses are not written.
std::string SpokenSyllables(const std::vector<reading::SpokenPart>& parts)
{
    constexpr std::string_view kPauses = ",.!?;:";
    std::string out;
    auto add = [&](const std::string& word) {
        if (!word.empty())
            out += (out.empty() ? "" : " ") + word;
    };
    for (const reading::SpokenPart& part : parts) {
        if (part.language == reading::SpokenPart::Language::English) {
            std::string words = part.text;
            while (!words.empty() && kPauses.find(words.back()) != std::string_view::npos)
                words.pop_back();
            add("[" + words + "]");
            continue;
        }
        std::istringstream tokens(part.text);
        for (std::string token; tokens >> token;) {
            while (!token.empty() && kPauses.find(token.back()) != std::string_view::npos)
                token.pop_back();
            add(token);
        }
    }
    return out;
}

int RunPinyin(std::istream& in, std::ostream& out, std::ostream& messages, bool spoken,
              const UserDictionaryOptions& dictionaries)
{
    const reading::SharedDictionaryLoad load = reading::SharedDictionary();
    if (!load.dictionary) {
        ReportDictionary(load.error, messages);
        return kExitNoDictionary;
    }
    std::shared_ptr<const reading::UserDictionary> words;
    if (!CommandDictionaries(dictionaries, load.dictionary).For({}, messages, words))
        return kExitBadInput;
    const reading::Reader reader(load.dictionary);
    return ForEachLine(in, messages, [&](std::u16string_view text) {
        if (spoken) {
            out << Utf16ToUtf8(reading::NormalizeWithUserWords(text, words.get(), nullptr)) << '\t'
                << SpokenSyllables(reader.Speak(text, words.get())) << '\n';
            return;
        }
        const std::vector<std::string> tokens = reader.PinyinTokens(text, words.get());
        for (std::size_t i = 0; i < tokens.size(); ++i)
            out << (i ? " " : "") << tokens[i];
        out << '\n';
    });
}

int RunNormalize(std::istream& in, std::ostream& out, std::ostream& messages,
                 const UserDictionaryOptions& dictionaries)
{
    // Numbers and symbols need no reading dictionary; without one, the
    // user's readings are checked only for their shape.
    std::shared_ptr<const reading::UserDictionary> words;
    if (!CommandDictionaries(dictionaries, reading::SharedDictionary().dictionary).For({}, messages, words))
        return kExitBadInput;
    return ForEachLine(in, messages, [&](std::u16string_view text) {
        out << Utf16ToUtf8(reading::NormalizeWithUserWords(text, words.get(), nullptr)) << '\n';
    });
}

}  // namespace cli
