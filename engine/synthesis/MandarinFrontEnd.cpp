#include "engine/synthesis/MandarinFrontEnd.h"

#include "reading/SharedDictionary.h"

#include <algorithm>
#include <cctype>
#include <mutex>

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

std::string EnglishVoiceFor(const std::string& engineVoice)
{
    const std::size_t plus = engineVoice.find('+');
    return plus == std::string::npos ? std::string("en") : "en" + engineVoice.substr(plus);
}

}  // namespace engine
