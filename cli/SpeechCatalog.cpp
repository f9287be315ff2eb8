#include "cli/SpeechCatalog.h"

#include "cli/Commands.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Utf.h"
#include "platform/sapi/MandarinFrontEnd.h"
#include "platform/sapi/Tokens.h"
#include "speech/engine/FormatTable.h"
#include "speech/engine/SpeechObjects.h"

#include <algorithm>
#include <strings.h>

namespace cli {

std::vector<VoiceEntry> ListVoices()
{
    std::vector<VoiceEntry> voices;
    CComPtr<ISpObjectTokenCategory> category;
    CComPtr<IEnumSpObjectTokens> tokens;
    if (FAILED(MakeCategory(SPCAT_VOICES, &category, FALSE)) || category->EnumTokens(nullptr, nullptr, &tokens) != S_OK)
        return voices;
    for (;;) {
        CComPtr<ISpObjectToken> token;
        if (tokens->Next(1, &token, nullptr) != S_OK)
            break;
        const auto* ours = dynamic_cast<sapi::SpObjectToken*>(token.p);
        WCHAR* description = nullptr;
        if (!ours || !ours->Data() || FAILED(DescribeToken(token, &description, GetUserDefaultUILanguage())))
            continue;
        voices.push_back({ours->Data()->language, Utf16ToUtf8(description), token,
                          sapi::UsesReadingFrontEnd(ours->Data()->engineVoice)});
        CoTaskMemFree(description);
    }
    return voices;
}

std::optional<VoiceEntry> FindVoice(const std::vector<VoiceEntry>& voices, const std::string& idOrName)
{
    for (const VoiceEntry& voice : voices)
        if (strcasecmp(voice.id.c_str(), idOrName.c_str()) == 0 || voice.name == idOrName)
            return voice;
    return std::nullopt;
}

std::vector<std::string> ListFormats()
{
    // The main dialog's list is sorted as text; for these ASCII names that
    // is the order of their bytes ("11kHz …" before "8kHz …").
    std::vector<std::string> names;
    for (const WCHAR* name : g_FormatNames)
        names.push_back(Utf16ToUtf8(name));
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<int> FindFormat(const std::string& name)
{
    for (int i = 0; i < kFormatCount; ++i)
        if (strcasecmp(Utf16ToUtf8(g_FormatNames[i]).c_str(), name.c_str()) == 0)
            return g_FormatCodes[i];
    return std::nullopt;
}

int RunVoices(std::ostream& out, std::ostream& messages)
{
    const std::vector<VoiceEntry> voices = ListVoices();
    if (voices.empty()) {
        messages << "tembrix-cli: no voice is installed; install espeak-ng-data.\n";
        return kExitNoEngine;
    }
    for (const VoiceEntry& voice : voices)
        out << voice.id << '\t' << voice.name << '\n';
    return kExitOk;
}

int RunFormats(std::ostream& out)
{
    for (const std::string& name : ListFormats())
        out << name << '\n';
    return kExitOk;
}

}  // namespace cli
