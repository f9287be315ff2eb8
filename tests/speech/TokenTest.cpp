// Voice and audio-output tokens and categories.

#include "platform/base/Utf.h"
#include "engine/synthesis/MandarinFrontEnd.h"
#include "platform/sapi/Tokens.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/SoundServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace testsupport;

namespace {

// Checks the tokens through which voices are found, named and chosen. Value reads a named string
// from a token and passes it to TakeString, which copies the text and frees the original, since
// returned strings belong to the caller. The tests list the voices, rebuild one from its id and
// give it to a voice object, then ask for ids, classes and speech data that do not exist. The last
// one goes to the token registry directly and checks which voices use the Mandarin front end.
std::u16string TakeString(LPWSTR text)
{
    std::u16string value = text ? text : u"";
    CoTaskMemFree(text);
    return value;
}

// On failure the pointer stays null and the result is an empty string, so only the status tells a
// missing value from an empty one.
std::u16string Value(ISpObjectToken* token, LPCWSTR name, HRESULT* status = nullptr)
{
    LPWSTR text = nullptr;
    const HRESULT hr = token->GetStringValue(name, &text);
    if (status)
        *status = hr;
    return TakeString(text);
}

}  // namespace

TEST(TokenTest, VoicesAreEnumeratedMandarinFirstWithChineseNames)
{
    CComPtr<ISpObjectTokenCategory> category;
    ASSERT_EQ(category.CoCreateInstance(CLSID_SpObjectTokenCategory), S_OK);
    ASSERT_EQ(category->SetId(SPCAT_VOICES, FALSE), S_OK);
    CComPtr<IEnumSpObjectTokens> tokens;
    // No required and no optional attributes: every voice is listed, in the category's own order.
    ASSERT_EQ(category->EnumTokens(nullptr, nullptr, &tokens), S_OK);

    std::vector<CComPtr<ISpObjectToken>> all;
    for (;;) {
        // Declared inside the loop so that Next always writes into an empty pointer. Anything but
        // S_OK, S_FALSE at the end of the list included, ends the loop.
        CComPtr<ISpObjectToken> token;
        if (tokens->Next(1, &token, nullptr) != S_OK)
            break;
        all.push_back(token);
    }
    ASSERT_GT(all.size(), 20u);

    EXPECT_EQ(Value(all[0], u"804"), u"中文（普通话）");
    // A null name and an empty name both read the default value, which is in English; the Chinese
    // name is the value "804".
    EXPECT_EQ(Value(all[0], nullptr), u"Chinese (Mandarin)");
    EXPECT_EQ(Value(all[0], u""), u"Chinese (Mandarin)");
    HRESULT missing = S_OK;
    Value(all[0], u"407", &missing);
    EXPECT_EQ(missing, SPERR_NOT_FOUND);

    std::set<std::u16string> ids;
    std::set<std::u16string> names;
    for (const auto& token : all) {
        LPWSTR id = nullptr;
        ASSERT_EQ(token->GetId(&id), S_OK);
        const std::u16string text = TakeString(id);
        // rfind from position 0 can match only at the start, so this tests that the id begins with
        // the category's id.
        EXPECT_EQ(text.rfind(SPCAT_VOICES, 0), 0u);
        // insert reports false for an element already in the set, so a repeated id fails at the
        // token that repeats it.
        EXPECT_TRUE(ids.insert(text).second) << "one token per voice";
        const std::u16string name = Value(token, u"804");
        EXPECT_TRUE(names.insert(name).second) << "names tell voices apart";
        // Chinese throughout: no raw code, no English.
        EXPECT_TRUE(std::none_of(name.begin(), name.end(),
                                 [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }))
            << Utf16ToUtf8(name);
    }
    // Voices that share a language are told apart by what the brackets say, as with the two
    // Vietnamese ones.
    for (const char16_t* named : {u"英语（美国，纽约口音）", u"越南语（北部）", u"越南语（南部）", u"昆雅语"})
        EXPECT_TRUE(names.count(named)) << Utf16ToUtf8(named);
    EXPECT_TRUE(names.count(u"中文（粤语）"));
    EXPECT_TRUE(names.count(u"英语（美国）"));

    // A token made from an id is the same voice, and the voice takes it.
    LPWSTR id = nullptr;
    ASSERT_EQ(all[2]->GetId(&id), S_OK);
    CComPtr<ISpObjectToken> again;
    ASSERT_EQ(again.CoCreateInstance(CLSID_SpObjectToken), S_OK);
    // The id alone is enough to find the voice again; no category is passed.
    ASSERT_EQ(again->SetId(nullptr, id, FALSE), S_OK);
    CoTaskMemFree(id);
    EXPECT_EQ(Value(again, u"804"), Value(all[2], u"804"));

    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    CComPtr<ISpObjectToken> current;
    ASSERT_EQ(voice->GetVoice(&current), S_OK);
    EXPECT_EQ(Value(current, u"804"), u"中文（普通话）");
    // The voice starts with a token of its own for the same Mandarin voice, so tokens must be
    // compared by id or name, not by pointer. Only a token set with SetVoice comes back as the
    // same object.
    EXPECT_NE(static_cast<ISpObjectToken*>(current), static_cast<ISpObjectToken*>(all[0]));
    ASSERT_EQ(voice->SetVoice(again), S_OK);
    CComPtr<ISpObjectToken> afterSet;
    ASSERT_EQ(voice->GetVoice(&afterSet), S_OK);
    EXPECT_EQ(static_cast<ISpObjectToken*>(afterSet), static_cast<ISpObjectToken*>(again)) << "the same object back";
}

TEST(TokenTest, UnknownIdsAndCategoriesAreNotFound)
{
    CComPtr<ISpObjectTokenCategory> category;
    ASSERT_EQ(category.CoCreateInstance(CLSID_SpObjectTokenCategory), S_OK);
    EXPECT_EQ(category->SetId(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Nothing", FALSE), SPERR_NOT_FOUND);
    CComPtr<ISpObjectToken> token;
    ASSERT_EQ(token.CoCreateInstance(CLSID_SpObjectToken), S_OK);
    // The path has the form of a voice's id, so the lookup fails on the last part and not on the
    // category.
    EXPECT_EQ(token->SetId(nullptr, u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\None", FALSE),
              SPERR_NOT_FOUND);
    void* object = nullptr;
    // An interface id serves as a class id that no class is registered under.
    EXPECT_EQ(CoCreateInstance(IID_IUnknown, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
}

TEST(TokenTest, NoSpeechDataMeansNoVoice)
{
    // eSpeak NG takes an espeak-ng-data folder named by ESPEAK_DATA_PATH when
    // there is one; this one is empty.
    TempDir empty;
    std::filesystem::create_directory(empty / "espeak-ng-data");
    // Set before the first object is created here and restored before the folder is deleted,
    // because locals are destroyed in reverse order.
    const ScopedEnvironment data("ESPEAK_DATA_PATH", empty.path().string());
    CComPtr<ISpVoice> voice;
    EXPECT_TRUE(FAILED(voice.CoCreateInstance(CLSID_SpVoice)));
    EXPECT_FALSE(voice);
    CComPtr<ISpObjectTokenCategory> category;
    ASSERT_EQ(category.CoCreateInstance(CLSID_SpObjectTokenCategory), S_OK);
    // Without speech data even the voices category cannot be opened, so a caller sees the failure
    // before it lists anything.
    EXPECT_TRUE(FAILED(category->SetId(SPCAT_VOICES, FALSE)));
}

TEST(TokenTest, TheMandarinVoicesReadThroughTheFrontEndAndNoOtherDoes)
{
    // The front end is chosen by the name the voice gives the engine, which is
    // the voice's file in eSpeak NG's data ("sit/cmn-Latn-pinyin+f2").
    std::set<std::string> throughFrontEnd;
    // Goes through the whole registry, so a voice that wrongly gets a reader fails the comparison
    // below just as a missing one does.
    for (const auto& voice : sapi::TokenRegistry::Instance().Voices())
        if (engine::ReaderForVoice(voice->voice.engineVoice))
            throughFrontEnd.insert(voice->voice.id);
    EXPECT_EQ(throughFrontEnd, (std::set<std::string>{"cmn-latn-pinyin", "cmn-latn-pinyin-female"}));
    // The variant after the plus sign carries over, so English words inside Mandarin text keep the
    // female voice.
    EXPECT_EQ(engine::EnglishVoiceFor("sit/cmn-Latn-pinyin+f2"), "en+f2");
}
