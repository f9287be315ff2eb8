#include "cli/ResumeSettings.h"

#include "cli/FailureText.h"
#include "platform/base/Fingerprint.h"
#include "platform/base/PathText.h"
#include "platform/base/Utf.h"
#include "reading/SharedDictionary.h"

#include <fstream>

namespace cli {

namespace {

// A file's contents by their fingerprint; "missing" when it cannot be read.
std::string FileFingerprint(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "missing";
    Fingerprint fingerprint;
    char block[65536];
    // The last block is usually short: read then fails, but gcount still holds its bytes. A file
    // of 70000 bytes adds 65536, then 4464, and the next read gets nothing and ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        fingerprint.Add(block, static_cast<std::size_t>(in.gcount()));
    return fingerprint.Text();
}

// The scale as the user may have written it: 1, 0.5, 2.25.
std::string PauseScaleText(double scale)
{
    char text[32];
    // %g drops trailing zeros and keeps six significant digits, so scales that differ only beyond
    // these give the same text.
    std::snprintf(text, sizeof text, "%g", scale);
    return text;
}

}  // namespace

RunSettings ConversionSettings(const ConvertOptions& options, const SaveRequest& request)
{
    Fingerprint text;
    text.Add(request.text.data(), request.text.size() * sizeof(char16_t));
    for (const BookChapter& chapter : request.bookChapters) {
        text.Add(&chapter.start, sizeof chapter.start);
        text.Add(chapter.title.data(), chapter.title.size() * sizeof(char16_t));
    }
    // The dictionaries as they were parsed for this run: a file read again
    // here could already be another version.
    std::string dictionaries;
    if (request.userWords)
        for (const reading::UserDictionarySource& source : request.userWords->Sources())
            dictionaries += (dictionaries.empty() ? "" : " ") + FingerprintText(source.fingerprint);
    const engine::VoiceInfo voice = request.voice ? request.voice->CurrentVoice() : engine::VoiceInfo{};
    std::string cut = options.chapters ? "chapters, " : "";
    cut += "every " + std::to_string(request.splitCount) + " characters";
    RunSettings settings = {
        {"text", text.Text() + " (" + std::to_string(request.text.size()) + " units)"},
        {"voice", voice.natural ? voice.id : voice.engineVoice},
        {"format", options.format},
        {"rate", std::to_string(options.rate)},
        {"volume", std::to_string(options.volume)},
        {"pause scale", PauseScaleText(options.pauseScale)},
        {"type", std::string(engine::InfoOf(request.fileType).shortName)},
        {"cut", cut},
        {"dictionaries", dictionaries.empty() ? "none" : dictionaries},
        {"subtitles", options.subtitles.empty() ? "none" : options.subtitles},
        {"reading data", voice.readsThroughFrontEnd ? FileFingerprint(reading::DictionaryPath()) : "none"},
    };
    // The book's cover and names are in every file's tags; each is a setting
    // only when there is one, as records made before they were kept have none.
    if (request.cover.image)
        settings.push_back({"cover", FingerprintText(FingerprintOf(request.cover.image->bytes))});
    if (!request.bookTitle.empty())
        settings.push_back({"title", Utf16ToUtf8(request.bookTitle)});
    if (!request.bookAuthor.empty())
        settings.push_back({"author", Utf16ToUtf8(request.bookAuthor)});
    // A natural voice is its model and the files it is read with: a voice
    // replaced under the same name is another voice.
    if (voice.natural) {
        std::string files;
        for (const std::string& path : voice.natural->files)
            files += (files.empty() ? "" : " ") + FileFingerprint(path);
        settings.push_back({"voice model", files});
    }
    return settings;
}

std::optional<ResumeRefused> ResumeRefusal(const std::string& shownFolder, const std::u16string& folder,
                                           const RunSettings& settings, std::vector<FinishedFile>& finished)
{
    engine::Result<ResumeRecord> record = ReadResumeRecord(folder);
    if (!record.Ok()) {
        const engine::Error& error = record.GetError();
        // A folder without a record gets a message of its own, since nothing went wrong in
        // reading; other errors go on to the text below, which names the record's path.
        if (error.failure == engine::Failure::FileNotFound)
            return ResumeRefused{"the folder " + shownFolder +
                                     " holds no record of a conversion that stopped, so there is nothing to resume; "
                                     "use --overwrite to convert into it anew",
                                 kExitOutputFailed};
        const std::string path = PathFromUtf16(ResumeRecordPath(folder));
        // A plain Failed brings its own explanation in detail; for other kinds CauseOf words the
        // cause.
        return ResumeRefused{"cannot resume from " + PathForDisplay(path) + ": " +
                                 (error.failure == engine::Failure::Failed ? error.detail : CauseOf(error, path)) +
                                 "; use --overwrite to convert anew",
                             kExitOutputFailed};
    }
    const std::vector<std::string> differing = DifferingSettings(record->settings, settings);
    if (!differing.empty()) {
        return ResumeRefused{"cannot resume the conversion in " + shownFolder + ": its " + ListedInWords(differing) +
                                 (differing.size() == 1 ? " differs" : " differ") +
                                 " from the run that stopped; give the options it was made with, or use "
                                 "--overwrite to convert anew",
                             kExitUsage};
    }
    // Reached only when no setting differs, so on a refusal the caller's list stays as it was.
    finished = std::move(record->finished);
    return std::nullopt;
}

}  // namespace cli
