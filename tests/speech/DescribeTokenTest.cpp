// Describing voice tokens for the voice list.

#include "platform/sapi/Registry.h"
#include "speech/service/SpeechObjects.h"
#include "support/SpeechDoubles.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Checks how DescribeToken picks the text for a voice: first the resource string in the registry,
// then the token's value for the language, then its default value. Describe wraps the call, frees
// the returned string and turns a null one into an empty string, so a caller that must tell
// failure from an empty text asks for the status. Real tokens exercise the registry path and
// FakeToken the fallbacks. The last test reads the same registry strings directly, with a buffer
// too small for them.
std::u16string Describe(ISpObjectToken* token, LANGID language, HRESULT* status = nullptr)
{
    WCHAR* description = nullptr;
    const HRESULT hr = DescribeToken(token, &description, language);
    if (status)
        *status = hr;
    std::u16string text = description ? description : u"";
    CoTaskMemFree(description);
    return text;
}

}  // namespace

TEST(DescribeTokenTest, ResourceStringFirstThenLanguageThenDefault)
{
    const auto ids = RealVoiceIds();
    ASSERT_FALSE(ids.empty());
    CComPtr<ISpObjectToken> mandarin = RealToken(ids[0]);
    // The resource string is the name in the interface language, whatever language is asked.
    EXPECT_EQ(Describe(mandarin, 0x0409), u"中文（普通话）");

    // A token whose id lies under another root falls back to the values.
    const std::map<std::u16string, std::u16string> values = {{u"", u"Default name"}, {u"409", u"English name"}};
    CComPtr<ISpObjectToken> elsewhere;
    // Attach takes over the reference that new created, so the token is freed with the pointer.
    elsewhere.Attach(new FakeToken(S_OK, u"HKEY_USERS\\Voices\\X", values));
    EXPECT_EQ(Describe(elsewhere, 0x0409), u"English name");
    // The language becomes a value name in hex without leading zeros: 0x0409 finds "409", while
    // 0x0804 finds no "804" here and falls to the unnamed value.
    EXPECT_EQ(Describe(elsewhere, 0x0804), u"Default name");
    CComPtr<ISpObjectToken> noBackslash;
    noBackslash.Attach(new FakeToken(S_OK, u"HKEY_LOCAL_MACHINE", values));
    EXPECT_EQ(Describe(noBackslash, 0x0409), u"English name");
    CComPtr<ISpObjectToken> lowerCaseRoot;
    // 19 is the length of "HKEY_LOCAL_MACHINE" (18) plus its backslash, so the rest is a real
    // voice's path and only the case of the root differs.
    lowerCaseRoot.Attach(new FakeToken(S_OK, u"hkey_local_machine\\" + ids[0].substr(19), values));
    EXPECT_EQ(Describe(lowerCaseRoot, 0x0804), u"Default name") << "the root is compared with its case";

    CComPtr<ISpObjectToken> broken;
    broken.Attach(new FakeToken(E_FAIL, u"", {}, E_FAIL));
    HRESULT status = S_OK;
    EXPECT_EQ(Describe(broken, 0x0804, &status), u"");
    EXPECT_EQ(status, E_FAIL);

    EXPECT_EQ(DescribeToken(mandarin, nullptr, 0x0804), E_POINTER);
}

TEST(DescribeTokenTest, ResourceStringsAreCutToTheBuffer)
{
    const auto ids = RealVoiceIds();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, ids[0].c_str() + 19, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    // The size is passed in bytes: five 16-bit units make 10 bytes, room for four characters and
    // the terminating null.
    WCHAR small[5] = {};
    EXPECT_EQ(RegLoadMUIStringW(key, u"Description", small, sizeof small, nullptr, REG_MUI_STRING_TRUNCATE, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(small), u"中文（普");
    // Without the truncate flag the same text is an error instead of a shortened string.
    EXPECT_EQ(RegLoadMUIStringW(key, u"Description", small, sizeof small, nullptr, 0, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(RegLoadMUIStringW(key, u"Other", small, sizeof small, nullptr, 0, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, ids[0].c_str() + 19, 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND);
}
