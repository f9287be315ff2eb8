#include "reading/ForeignNames.h"

namespace reading {

namespace {

// Characters that transliteration uses far more than Chinese words do.
constexpr std::u32string_view kMarkers =
    U"尔斯特克德拉亚维尼卡塔伊诺罗布巴格夫森顿姆蒂莱普赫瓦索托埃奥乌萨兹丹纳基吉科库鲁戈图缪蒙柯弗茨兰伦迈"
    U"妮丝莎娜琳蕾莉艾贝";

// Characters whose transliteration reading is not their usual one.
struct TransliterationReading {
    char32_t c;
    const char* syllable;
};
constexpr TransliterationReading kReadings[] = {
    {U'塞', "sai4"},  // 塞尔维亚, 塞缪尔 (sāi, to stuff, in Chinese)
    {U'茜', "xi1"},   // 茜茜, 露茜 (qiàn, madder, in Chinese)
    {U'缪', "miu4"},  // 朗缪尔, 弗缪尔 (miào as a surname)
    {U'柏', "bo2"},   // 柏拉图, 柏林 (bǎi, cypress)
};

}  // namespace

ForeignNames::ForeignNames(const Dictionary& dictionary)
{
    for (const TransliterationReading& r : kReadings)
        if (const SyllableId id = dictionary.FindSyllable(r.syllable); id != kNoSyllable)
            m_readings.emplace_back(r.c, id);
}

bool ForeignNames::LooksTransliterated(std::u32string_view chars)
{
    if (chars.size() < 2)
        return false;
    for (char32_t c : chars)
        if (kMarkers.find(c) != std::u32string_view::npos)
            return true;
    return false;
}

SyllableId ForeignNames::Reading(char32_t c) const
{
    for (const auto& [character, syllable] : m_readings)
        if (character == c)
            return syllable;
    return kNoSyllable;
}

}  // namespace reading
