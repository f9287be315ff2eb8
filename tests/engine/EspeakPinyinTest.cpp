// Erhua for eSpeak NG's Mandarin voice: the front end's r-coloured syllables
// handed over as the voice's phonemes, and the voice saying each as one
// syllable, not as the syllable and a second er.

#include "engine/synthesis/EspeakPinyin.h"
#include "engine/synthesis/MandarinFrontEnd.h"
#include "engine/synthesis/PartSynthesis.h"

#include <gtest/gtest.h>

namespace {

std::size_t SamplesOf(const std::string& text, engine::PartKind kind)
{
    engine::SynthesisPart part;
    part.text = text;
    part.voice = engine::kMandarinVoice;
    part.kind = kind;
    part.quietEdges = true;
    std::size_t samples = 0;
    const engine::Result<> said = engine::SynthesizePart(part, [&](const std::int16_t*, std::size_t count) {
        samples += count;
        return true;
    });
    EXPECT_TRUE(said.Ok()) << text;
    return samples;
}

}  // namespace

TEST(EspeakPinyinTest, ErhuaSyllablesBecomeTheVoicesPhonemes)
{
    const struct {
        const char* pinyin;
        const char* handed;
    } rows[] = {
        {"nar4", "[[n'A51r]]"},
        {"ni3 qu4 nar3 ne5?", "ni3 qu4 [[n'A21r]] ne5?"},
        // The final as erhua changes it: codas and the glide i go, i and the
        // apical i of shi take the schwa, ui says ue.
        {"yi4 dianr3", "yi4 [[t'iA214r]]"},
        {"you3 shir4", "you3 [[s.'@r51]]"},
        {"yi2 huir4", "yi2 [[X'u@51r]]"},
        {"jinr1", "[[tS;'j@r55]]"},
        {"xiao3 hair2", "xiao3 [[X'a35r]]"},
        {"wanr2", "[['ua35r]]"},
        // The tone the voice gives the syllable there: a third before a
        // third rises, before another tone is low; a neutral tone follows
        // the tone before it, and has no stress.
        {"dianr3 hao3", "[[t'iA35r]] hao3"},
        {"dianr3 ye3", "[[t'iA35r]] ye3"},
        {"dianr3 zou3, dianr3 lai2", "[[t'iA35r]] zou3, [[t'iA21r]] lai2"},
        {"ge1 menr5", "ge1 [[m@r22]]"},
        // What is no erhua stays as it is.
        {"er2 zi5, nv3 er2. r5", "er2 zi5, nv3 er2. r5"},
        {"zhang3 豸", "zhang3 豸"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(engine::EspeakPinyin(row.pinyin), row.handed) << row.pinyin;
}

TEST(EspeakPinyinTest, TheVoiceSaysAnErhuaSyllableAsOne)
{
    // Each r-coloured syllable is about as long as the syllable without it:
    // it adds less than half of what a second syllable er adds.
    for (const char* syllable : {"na4", "dian3", "shi4", "hui4", "jin1", "hai2", "men5", "huang2", "qu4", "xiao3"}) {
        const std::string base(syllable);
        const std::string erhua = base.substr(0, base.size() - 1) + "r" + base.back();
        const std::size_t plain = SamplesOf(base, engine::PartKind::EspeakPinyin);
        const std::size_t one = SamplesOf(erhua, engine::PartKind::EspeakPinyin);
        const std::size_t two = SamplesOf(base + " er5", engine::PartKind::EspeakPinyin);
        ASSERT_GT(plain, 0u) << syllable;
        ASSERT_GT(two, plain) << syllable;
        EXPECT_GT(one, plain * 7 / 10) << erhua;
        EXPECT_LT(static_cast<double>(one) - static_cast<double>(plain), (two - plain) / 2.0) << erhua;
    }
}
