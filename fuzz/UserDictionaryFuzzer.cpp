// A user's dictionary file as anyone may write it, or any file named as one
// (tembrix-cli --dictionary): the parser must come back with entries and
// problems, whatever the bytes. Syllables are checked against the reading
// dictionary the program uses, found beside the build as the program finds it.

#include "reading/SharedDictionary.h"
#include "reading/userdict/UserDictionaryFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const reading::WrittenPinyin pinyin = [] {
        const reading::SharedDictionaryLoad load = reading::SharedDictionary();
        return load.dictionary ? reading::WrittenPinyin(*load.dictionary) : reading::WrittenPinyin();
    }();
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const reading::UserDictionaryText parsed = reading::ParseUserDictionary(content, pinyin);
    // Every problem names a line of the input.
    std::size_t lines = 1;
    for (const char c : content)
        lines += c == '\n';
    for (const reading::UserDictionaryProblem& problem : parsed.problems)
        if (problem.line < 1 || problem.line > lines)
            __builtin_trap();
    // Every entry has a word and something to say for it.
    for (const reading::UserEntry& entry : parsed.entries)
        if (entry.word.empty() || entry.text.empty())
            __builtin_trap();
    return 0;
}
