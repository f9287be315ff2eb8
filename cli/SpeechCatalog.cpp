/*
 * Turns the engine's lists of voices, audio formats and file types into text for the command line,
 * and looks up a format by its typed name. The lists are asked for anew at each call and nothing
 * is kept here, so the listings, the help and the --type check follow the engine. Listings go to
 * `out`, warnings and failures to `messages`, which keeps piped output to one entry a line.
 */
#include "cli/SpeechCatalog.h"

#include "cli/Commands.h"
#include "cli/Interruption.h"
#include "cli/NaturalVoiceNotes.h"
#include "engine/files/FileTypes.h"
#include "engine/voice/VoiceCatalog.h"
#include "platform/base/Utf.h"

#include <algorithm>

namespace cli {

std::vector<std::string> ListFormats()
{
    // The main dialog's list is sorted as text; for these ASCII names that
    // is the order of their bytes ("11kHz …" before "8kHz …").
    std::vector<std::string> names;
    for (const engine::AudioFormat& format : engine::OfferedFormats())
        names.push_back(engine::FormatName(format));
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<engine::AudioFormat> FindFormat(const std::string& name)
{
    return engine::OfferedFormatNamed(name);
}

std::vector<std::string> FileTypeShortNames()
{
    std::vector<std::string> names;
    for (const engine::FileTypeInfo& type : engine::FileTypes())
        names.emplace_back(type.shortName);
    return names;
}

std::string FileTypeNames()
{
    const std::vector<std::string> names = FileTypeShortNames();
    std::string sentence;
    // The first name is tested before the last, so a single name gets no " or "; three names a, b,
    // c give "a, b or c".
    for (std::size_t i = 0; i < names.size(); ++i)
        sentence += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return sentence;
}

int RunVoices(std::ostream& out, std::ostream& messages)
{
    CatchInterruptions();  // the checks of natural voices stop cleanly
    // This ends the command before natural voices are looked at, so without an installed voice
    // none of them is listed either.
    if (engine::InstalledVoices().empty()) {
        messages << "tembrix-cli: no voice is installed; install espeak-ng-data.\n";
        return kExitNoEngine;
    }
    for (const engine::VoiceInfo& voice : engine::OfferedVoices())
        out << voice.id << '\t' << Utf16ToUtf8(voice.chineseName) << '\n';
    for (const std::string& note : UnofferedNaturalVoices())
        messages << "tembrix-cli: warning: " << note << '\n';
    // Adding the signal keeps the two stops apart: 130 for Ctrl-C, 143 for SIGTERM.
    return Interruption() ? kExitInterrupted + Interruption() : kExitOk;
}

int RunFormats(std::ostream& out)
{
    for (const std::string& name : ListFormats())
        out << name << '\n';
    return kExitOk;
}

}  // namespace cli
