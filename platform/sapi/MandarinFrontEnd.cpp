/*
 * Supplies what a voice needs for mixed Mandarin and English text: a reader built on the shared
 * dictionary, and the name of the matching English voice.
 */
#include "platform/sapi/MandarinFrontEnd.h"

#include "reading/SharedDictionary.h"

#include <mutex>

namespace sapi {

namespace {

bool IsMandarinPinyinVoice(const std::string& engineVoice)
{
    const std::string_view name = engineVoice.substr(0, engineVoice.find('+'));
    return name == "cmn-latn-pinyin";
}

}  // namespace

std::shared_ptr<const reading::Reader> ReaderForVoice(const std::string& engineVoice)
{
    if (!IsMandarinPinyinVoice(engineVoice))
        return nullptr;
    const reading::SharedDictionaryLoad load = reading::SharedDictionary();
    if (!load.dictionary)
        return nullptr;
    // One reader for each dictionary loaded; made once, used by every voice.
    static std::mutex lock;
    // Holding the dictionary itself keeps its address from being reused, so the pointer comparison
    // below cannot mistake a new dictionary for the old one.
    static std::shared_ptr<const reading::Dictionary> madeFor;
    static std::shared_ptr<const reading::Reader> reader;
    std::lock_guard guard(lock);
    if (madeFor != load.dictionary) {
        // The reader is made before madeFor changes; if making it throws, the next call tries
        // again. Callers holding the previous reader keep it alive.
        reader = std::make_shared<const reading::Reader>(load.dictionary);
        madeFor = load.dictionary;
    }
    return reader;
}

std::string EnglishVoiceFor(const std::string& engineVoice)
{
    const std::size_t plus = engineVoice.find('+');
    // The variant after the plus sign is kept: "cmn-latn-pinyin+f2" gives "en+f2", and a name
    // without one gives "en".
    return plus == std::string::npos ? std::string("en") : "en" + engineVoice.substr(plus);
}

}  // namespace sapi
