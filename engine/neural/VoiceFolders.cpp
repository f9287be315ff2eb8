/*
 * Turns directories on disk into descriptions of natural voices. A search goes through the data
 * folders in order, lists the voices/ directory of each, and passes every directory whose name is
 * new and has no leading dot to an examination, which sorts its entries by file name and then
 * checks the ones the voice needs. The examination stops at its first failure, leaving the reason
 * in the result rather than throwing or logging it. File paths are handed out only for a folder
 * that passed. Nothing is kept between calls, so each call looks at the disk again.
 */
#include "engine/neural/VoiceFolders.h"

#include "platform/base/InstalledFiles.h"
#include "platform/base/OneLine.h"
#include "platform/base/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace engine::neural {

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than `end`.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Lower(std::string text)
{
    // Only ASCII letters change, whatever the locale, so the bytes of a UTF-8 name stay intact.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// How the published vocoders are named; an acoustic model's name holds none
// of these (model.onnx, model-steps-3.onnx, kokoro-v1.1.onnx).
bool IsVocoderName(const std::string& name)
{
    const std::string lower = Lower(name);
    return lower.find("vocos") != std::string::npos || lower.find("hifigan") != std::string::npos ||
           lower.find("vocoder") != std::string::npos;
}

// An entry of the folder, as stat() sees it after following links.
struct Entry {
    std::string name;
    std::string path;
    // Kept per entry so that one broken link does not fail the whole listing; it matters only if
    // the voice needs that file.
    int error = 0;  // errno when it cannot be looked at (ELOOP for a loop of links)
    // The keyword `struct` is needed here, since `stat` is also the name of a function.
    struct stat info {};

    bool Regular() const { return error == 0 && S_ISREG(info.st_mode); }
    bool Folder() const { return error == 0 && S_ISDIR(info.st_mode); }
};

std::string SystemSays(int error)
{
    // strerror() may reuse its buffer on a later call, so the text is copied into a string at
    // once.
    return std::strerror(error);
}

// The entries of a folder, sorted by name; nullopt with `error` set when the
// folder cannot be read.
std::optional<std::vector<Entry>> Entries(const std::string& path, int& error)
{
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        error = errno;
        return std::nullopt;
    }
    std::vector<Entry> entries;
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        // Tested before adding, so a folder of exactly the limit passes and one entry more gives
        // up at once, without reading the rest. E2BIG is this function's own mark for that case,
        // which Examine tells apart from the errors of opendir().
        if (entries.size() == kVoiceFolderEntriesLimit) {
            closedir(dir);
            error = E2BIG;
            return std::nullopt;
        }
        Entry entry{name, path + "/" + name};
        if (stat(entry.path.c_str(), &entry.info) != 0)
            entry.error = errno;
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    // readdir() promises no order; sorting makes the results and the names listed in messages the
    // same on every run.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

// Fills in the VoiceFolder it is given and holds only a reference to it, so that object must
// outlive it. Methods returning bool have already recorded the problem when they return false, so
// the caller just has to stop.
class Examination {
public:
    explicit Examination(VoiceFolder& voice) : m_voice(voice) {}

    bool Fail(VoiceFolderProblem problem, std::string detail = {})
    {
        m_voice.problem = problem;
        m_voice.detail = std::move(detail);
        return false;
    }

    // Takes a file the configuration names, within `limit`.
    bool Take(const Entry& entry, std::uint64_t limit, std::string& into)
    {
        if (entry.error != 0)
            return Fail(VoiceFolderProblem::CannotRead, entry.name + ": " + SystemSays(entry.error));
        if (!entry.Regular())
            return Fail(VoiceFolderProblem::NotRegular, entry.name);
        // The size means something only for a regular file, hence the order of the tests. A file
        // of exactly `limit` bytes is accepted.
        if (static_cast<std::uint64_t>(entry.info.st_size) > limit)
            return Fail(VoiceFolderProblem::TooLarge, entry.name);
        into = entry.path;
        // The seconds are widened to 64 bits before multiplying; 2 s and 5 ns become 2000000005.
        m_voice.files.push_back({entry.path, static_cast<std::uint64_t>(entry.info.st_size),
                                 static_cast<std::int64_t>(entry.info.st_mtim.tv_sec) * 1000000000 +
                                     entry.info.st_mtim.tv_nsec});
        return true;
    }

    // Parses the name file line by line straight into the voice. A malformed line fails the whole
    // voice, not just its names.
    bool ReadNameFile(const Entry& entry)
    {
        std::string path;
        if (!Take(entry, kVoiceNameFileLimit, path))
            return false;
        std::string bytes;
        // The limit is given again because the file can grow between the stat() behind Take and
        // this read.
        const WholeFile read = ReadWholeFile(path, kVoiceNameFileLimit, bytes);
        if (read.problem == WholeFileProblem::TooLarge)
            return Fail(VoiceFolderProblem::TooLarge, entry.name);
        if (read.problem != WholeFileProblem::None)
            return Fail(VoiceFolderProblem::CannotRead, entry.name + ": " + SystemSays(read.error));
        std::size_t start = 0;
        for (int line = 1; start < bytes.size(); ++line) {
            // A last line without a newline ends at the end of the bytes: for "name=a", find()
            // gives npos, `end` becomes 6 and `start` 7, which ends the loop.
            const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
            std::string text = bytes.substr(start, end - start);
            start = end + 1;
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            // A UTF-8 byte order mark would otherwise become part of the first key, or hide a
            // leading '#'.
            if (line == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0)
                text.erase(0, 3);
            if (text.empty() || text[0] == '#')
                continue;
            const std::string where = entry.name + " line " + std::to_string(line);
            if (!IsPlainUtf8Line(text))
                return Fail(VoiceFolderProblem::BadNameFile, where + ": not UTF-8 text");
            // The first '=' splits the line, so a value may hold more of them. Nothing is trimmed:
            // "name =x" has the key "name " with a space and is passed over as unknown.
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos)
                return Fail(VoiceFolderProblem::BadNameFile, where + ": no '='");
            const std::string key = text.substr(0, equals);
            const std::string value = text.substr(equals + 1);
            if (key == "name") {
                m_voice.chineseName = value;
            } else if (key.rfind("speaker.", 0) == 0) {
                const std::string number = key.substr(8);
                // At most six digits, so the number is 999999 at the most: std::stoul cannot throw
                // and the cast loses nothing.
                if (number.empty() || number.size() > 6 ||
                    number.find_first_not_of("0123456789") != std::string::npos)
                    return Fail(VoiceFolderProblem::BadNameFile, where + ": no speaker number");
                // Leading zeros do not count, so speaker.7 and speaker.007 are the same speaker,
                // and the later line wins.
                m_voice.speakerNames[static_cast<unsigned>(std::stoul(number))] = value;
            }
        }
        return true;
    }

    void Examine()
    {
        if (!IsPlainUtf8Line(m_voice.name)) {
            Fail(VoiceFolderProblem::BadName);
            return;
        }
        int error = 0;
        const std::optional<std::vector<Entry>> entries = Entries(m_voice.path, error);
        if (!entries) {
            if (error == E2BIG)
                Fail(VoiceFolderProblem::TooManyFiles);
            else
                Fail(VoiceFolderProblem::CannotRead, m_voice.name + ": " + SystemSays(error));
            return;
        }
        // These pointers lead into `entries`, which is const and lives to the end of the function,
        // so they stay valid.
        const Entry* model = nullptr;
        std::vector<const Entry*> others;
        std::vector<const Entry*> vocoders;
        const Entry* voicesBin = nullptr;
        const Entry* tokens = nullptr;
        const Entry* nameFile = nullptr;
        // lexicon.txt is inserted at the front because sorting alone would put it last: '-' comes
        // before '.' in byte order.
        std::vector<const Entry*> lexicons;
        for (const Entry& entry : *entries) {
            if (entry.name == "model.onnx")
                model = &entry;
            else if (EndsWith(entry.name, ".onnx"))
                (IsVocoderName(entry.name) ? vocoders : others).push_back(&entry);
            else if (entry.name == "voices.bin")
                voicesBin = &entry;
            else if (entry.name == "tokens.txt")
                tokens = &entry;
            else if (entry.name == kVoiceNameFile)
                nameFile = &entry;
            else if (entry.name == "lexicon.txt")
                lexicons.insert(lexicons.begin(), &entry);
            else if (entry.name.rfind("lexicon-", 0) == 0 && EndsWith(entry.name, ".txt"))
                lexicons.push_back(&entry);
            else if (entry.name == "espeak-ng-data" && entry.Folder())
                m_voice.dataDir = entry.path;
        }
        auto names = [](const std::vector<const Entry*>& list) {
            std::string text;
            for (const Entry* entry : list)
                text += (text.empty() ? "" : ", ") + entry->name;
            return text;
        };
        // With a model.onnx present, other acoustic models are ignored, however many there are.
        if (!model) {
            if (others.empty()) {
                Fail(VoiceFolderProblem::NoModel);
                return;
            }
            if (others.size() > 1) {
                Fail(VoiceFolderProblem::SeveralModels, names(others));
                return;
            }
            model = others.front();
        }
        if (vocoders.size() > 1) {
            Fail(VoiceFolderProblem::SeveralVocoders, names(vocoders));
            return;
        }
        if (!tokens) {
            Fail(VoiceFolderProblem::NoTokens);
            return;
        }
        if (lexicons.empty()) {
            Fail(VoiceFolderProblem::NoLexicon);
            return;
        }
        // voices.bin decides first: a folder with it and one vocoder is Kokoro, and that vocoder
        // is neither checked nor recorded. Two vocoders have already failed above, whatever the
        // family.
        m_voice.family = voicesBin ? VoiceFamily::Kokoro : vocoders.empty() ? VoiceFamily::Vits : VoiceFamily::Matcha;
        if (!Take(*model, kVoiceModelLimit, m_voice.model) || !Take(*tokens, kVoiceTokensLimit, m_voice.tokens))
            return;
        if (m_voice.family == VoiceFamily::Matcha && !Take(*vocoders.front(), kVoiceModelLimit, m_voice.vocoder))
            return;
        // voices.bin holds a few hundred floats a speaker and style; Kokoro's
        // published ones are tens of MiB.
        if (voicesBin && !Take(*voicesBin, kVoiceModelLimit, m_voice.voices))
            return;
        // Take writes through a reference to the new element; it adds to `files`, not to
        // `lexicons`, so the reference stays good. A failure leaves an empty string behind, which
        // ExamineVoiceFolder clears.
        for (const Entry* lexicon : lexicons)
            if (!Take(*lexicon, kVoiceLexiconLimit, m_voice.lexicons.emplace_back()))
                return;
        // The result can be dropped, as a failure is already recorded in the voice.
        if (nameFile)
            ReadNameFile(*nameFile);
    }

private:
    VoiceFolder& m_voice;
};

}  // namespace

VoiceFolder ExamineVoiceFolder(const std::string& path, const std::string& name)
{
    VoiceFolder voice;
    voice.path = path;
    // For a path without a slash, npos + 1 wraps to 0 and the whole path becomes the name.
    voice.name = name.empty() ? path.substr(path.find_last_of('/') + 1) : name;
    Examination(voice).Examine();
    // The family, `dataDir` and the names from the name file are not reset, so they mean nothing
    // unless Recognised() is true.
    if (!voice.Recognised()) {
        // A folder that is no voice names no files to use.
        voice.model.clear();
        voice.vocoder.clear();
        voice.voices.clear();
        voice.tokens.clear();
        voice.lexicons.clear();
        voice.files.clear();
    }
    return voice;
}

std::vector<VoiceFolder> FindVoiceFolders(const std::vector<std::string>& dataFolders)
{
    std::vector<VoiceFolder> found;
    std::map<std::string, std::string> seen;  // a voice's name: the folder it was first found in
    for (const std::string& dataFolder : dataFolders) {
        const std::string voicesFolder = dataFolder + "/voices";
        int error = 0;
        const std::optional<std::vector<Entry>> entries = Entries(voicesFolder, error);
        if (!entries)
            continue;  // most data folders have no voices
        for (const Entry& entry : *entries) {
            if (entry.name[0] == '.')
                continue;
            // A hidden voice is listed with its reason but not examined, so its files are not
            // looked at.
            if (const auto earlier = seen.find(entry.name); earlier != seen.end()) {
                VoiceFolder hidden;
                hidden.name = entry.name;
                hidden.path = entry.path;
                hidden.problem = VoiceFolderProblem::Hidden;
                hidden.detail = earlier->second;
                found.push_back(std::move(hidden));
                continue;
            }
            if (entry.error == 0 && !entry.Folder())
                continue;  // a device or a pipe among the voices is nobody's voice
            // The name is claimed before the entry is known to be usable: a broken link or a
            // failed voice in an earlier data folder still hides a good one later. A plain file,
            // skipped just above, claims nothing.
            seen.emplace(entry.name, entry.path);
            if (entry.error != 0) {
                VoiceFolder broken;
                broken.name = entry.name;
                broken.path = entry.path;
                broken.problem = VoiceFolderProblem::CannotRead;
                broken.detail = entry.name + ": " + SystemSays(entry.error);
                found.push_back(std::move(broken));
            } else {
                found.push_back(ExamineVoiceFolder(entry.path, entry.name));
            }
        }
    }
    return found;
}

std::vector<VoiceFolder> FindVoiceFolders()
{
    return FindVoiceFolders(DataFolders());
}

std::string UserVoicesFolder()
{
    const std::vector<std::string> folders = DataFolders();
    // Empty when there are no data folders, so callers must test for that before building a path
    // on it.
    return folders.empty() ? std::string() : folders.front() + "/voices";
}

const char* VoiceFamilyName(VoiceFamily family)
{
    // Without a default case, compilers can warn when a new family is missing here; the empty
    // string is for a value outside the enumeration.
    switch (family) {
    case VoiceFamily::Vits:
        return "VITS";
    case VoiceFamily::Matcha:
        return "Matcha";
    case VoiceFamily::Kokoro:
        return "Kokoro";
    }
    return "";
}

}  // namespace engine::neural
