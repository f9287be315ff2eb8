#include "engine/voice/VoiceCatalog.h"

#include "engine/synthesis/EspeakEngine.h"
#include "engine/synthesis/MandarinFrontEnd.h"
#include "engine/voice/NaturalVoices.h"
#include "platform/base/Utf.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <set>
#include <strings.h>

namespace engine {

namespace {

// Names that ICU does not give as a Chinese reader expects: the Chinese
// languages, languages ICU has no Chinese name for (constructed and
// historical ones among them), and eSpeak NG's accents and variants, which
// ICU would write as raw private-use codes ("专用=nyc").
struct KnownName {
    const char* language;
    const char16_t* chinese;
    const char16_t* english;
};
constexpr KnownName kKnownNames[] = {
    {"cmn-latn-pinyin", u"中文（普通话）", u"Chinese (Mandarin)"},
    {"yue", u"中文（粤语）", u"Chinese (Cantonese)"},
    {"hak", u"中文（客家话）", u"Chinese (Hakka)"},
    {"bpy", u"比什努普里亚语", u"Bishnupriya Manipuri"},
    {"chr-US-Qaaa-x-west", u"切罗基语（西部）", u"Cherokee (Western)"},
    {"en-gb-scotland", u"英语（苏格兰）", u"English (Scotland)"},
    {"en-gb-x-gbclan", u"英语（英国，兰开斯特口音）", u"English (Lancaster)"},
    {"en-gb-x-gbcwmd", u"英语（英国，西米德兰兹口音）", u"English (West Midlands)"},
    {"en-gb-x-rp", u"英语（英国，标准发音）", u"English (Received Pronunciation)"},
    {"en-us-nyc", u"英语（美国，纽约口音）", u"English (America, New York City)"},
    {"fa-latn", u"波斯语（拉丁字母）", u"Persian (Pinglish)"},
    {"hy", u"亚美尼亚语（东部）", u"Armenian (East Armenia)"},
    {"hyw", u"亚美尼亚语（西部）", u"Armenian (West Armenia)"},
    {"lfn", u"新共同语言", u"Lingua Franca Nova"},
    {"ltg", u"拉特加莱语", u"Latgalian"},
    {"nci", u"古典纳瓦特尔语", u"Nahuatl (Classical)"},
    {"piqd", u"克林贡语", u"Klingon"},
    {"py", u"派亚什语", u"Pyash"},
    {"qdb", u"贝尔特语", u"Lang Belta"},
    {"qya", u"昆雅语", u"Quenya"},
    {"sjn", u"辛达林语", u"Sindarin"},
    {"vi", u"越南语（北部）", u"Vietnamese (Northern)"},
    {"vi-vn-x-central", u"越南语（中部）", u"Vietnamese (Central)"},
    {"vi-vn-x-south", u"越南语（南部）", u"Vietnamese (Southern)"},
};

// The Chinese name of a language tag, from ICU's display names.
std::u16string ChineseName(const std::string& languageTag)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(languageTag, status);
    if (U_FAILURE(status))
        return Utf8ToUtf16Replacing(languageTag);
    icu::UnicodeString name;
    // Language and region only: eSpeak's private subtags have no display names.
    icu::Locale(locale.getLanguage(), locale.getCountry()).getDisplayName(icu::Locale("zh", "CN"), name);
    return std::u16string(reinterpret_cast<const char16_t*>(name.getBuffer()), static_cast<size_t>(name.length()));
}

std::u16string EnglishName(const std::string& engineName)
{
    std::string name = engineName;
    std::replace(name.begin(), name.end(), '_', ' ');
    return Utf8ToUtf16Replacing(name);
}

// Mandarin first (the interface language), then the other Chinese voices, then the rest.
int VoiceRank(const std::string& language)
{
    if (language == "cmn-latn-pinyin")
        return 0;
    if (language == "yue" || language == "hak" || language.rfind("zh", 0) == 0)
        return 1;
    return 2;
}

VoiceInfo MakeVoice(std::string id, std::string engineVoice, std::u16string chinese, std::u16string english)
{
    const bool frontEnd = UsesReadingFrontEnd(engineVoice);
    return VoiceInfo{std::move(id), std::move(engineVoice), std::move(chinese), std::move(english), frontEnd, {}};
}

std::vector<VoiceInfo> ListVoices()
{
    std::vector<VoiceInfo> catalog;
    std::vector<EspeakVoice> voices = EspeakEngine::Instance().Voices();
    std::stable_sort(voices.begin(), voices.end(),
                     [](const EspeakVoice& a, const EspeakVoice& b) { return VoiceRank(a.language) < VoiceRank(b.language); });
    std::set<std::string> languages;
    std::set<std::u16string> chineseNames;
    for (const EspeakVoice& voice : voices) {
        // One voice a language. Plain "cmn" reads the tone digits of its own
        // pinyin aloud, so Mandarin is its pinyin voice.
        if (voice.language.empty() || voice.language == "cmn" || !languages.insert(voice.language).second)
            continue;
        std::u16string chinese;
        std::u16string english = EnglishName(voice.name);
        for (const KnownName& known : kKnownNames)
            if (voice.language == known.language) {
                chinese = known.chinese;
                english = known.english;
            }
        if (chinese.empty())
            chinese = ChineseName(voice.language);
        // Should two voices still share a Chinese name, the later ones are numbered.
        const std::u16string shared = chinese;
        for (int n = 2; !chineseNames.insert(chinese).second; ++n)
            chinese = shared + u"（" + Utf8ToUtf16Replacing(std::to_string(n)) + u"）";
        catalog.push_back(MakeVoice(voice.language, voice.identifier, chinese, english));
        if (voice.language == "cmn-latn-pinyin")
            catalog.push_back(MakeVoice(voice.language + "-female", voice.identifier + "+f2", u"中文（普通话，女声）",
                                        u"Chinese (Mandarin, female)"));
    }
    return catalog;
}

}  // namespace

const std::vector<VoiceInfo>& InstalledVoices()
{
    static const std::vector<VoiceInfo> voices = ListVoices();
    return voices;
}

const std::vector<VoiceInfo>& OfferedVoices()
{
    static const std::vector<VoiceInfo> voices = [] {
        std::vector<VoiceInfo> all = InstalledVoices();
        std::set<std::u16string> names;
        for (const VoiceInfo& voice : all)
            names.insert(voice.chineseName);
        // A natural voice named as an installed one is numbered.
        for (VoiceInfo voice : NaturalVoices().voices) {
            const std::u16string shared = voice.chineseName;
            for (int n = 2; !names.insert(voice.chineseName).second; ++n)
                voice.chineseName = shared + u"（" + Utf8ToUtf16Replacing(std::to_string(n)) + u"）";
            all.push_back(std::move(voice));
        }
        return all;
    }();
    return voices;
}

std::optional<VoiceInfo> FindVoice(std::string_view idOrChineseName)
{
    const std::string wanted(idOrChineseName);
    auto named = [&](const std::vector<VoiceInfo>& voices) -> std::optional<VoiceInfo> {
        for (const VoiceInfo& voice : voices)
            if (strcasecmp(voice.id.c_str(), wanted.c_str()) == 0 || Utf16ToUtf8(voice.chineseName) == wanted)
                return voice;
        return std::nullopt;
    };
    if (std::optional<VoiceInfo> installed = named(InstalledVoices()))
        return installed;
    return named(OfferedVoices());
}

}  // namespace engine
