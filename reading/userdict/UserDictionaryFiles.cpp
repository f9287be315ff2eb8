/*
 * Finds the user's dictionary files and keeps one dictionary built from them.
 * UserDictionaryFilesFor gives the paths, and Refresh compares each file's stamp with the
 * remembered one, parses what differs and builds the dictionary anew when something changed.
 * m_files and m_dictionary carry the state from call to call and have no lock here, so calls to
 * Refresh on one object must not overlap.
 */
#include "reading/userdict/UserDictionaryFiles.h"

#include "platform/base/Fingerprint.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace reading {

namespace {

constexpr const char* kGlobalFileName = "读音词典.txt";
constexpr const char* kBookFileEnding = ".读音.txt";

}  // namespace

std::string GlobalUserDictionaryPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/tembrix/" + kGlobalFileName;
    const char* home = std::getenv("HOME");
    if (!home || !home[0])
        return {};
    return std::string(home) + "/.config/tembrix/" + kGlobalFileName;
}

std::string BookUserDictionaryPath(const std::string& textPath)
{
    const std::size_t slash = textPath.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The dot may belong to a folder: in /a.b/text it lies before nameStart, so the ending is
    // added to the whole path.
    const std::size_t dot = textPath.rfind('.');
    // A name that starts with its only dot (.txt) has no extension.
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return textPath.substr(0, hasExtension ? dot : textPath.size()) + kBookFileEnding;
}

std::vector<UserDictionaryFileWanted> UserDictionaryFilesFor(const std::string& textPath)
{
    std::vector<UserDictionaryFileWanted> files;
    if (std::string global = GlobalUserDictionaryPath(); !global.empty())
        files.push_back({std::move(global)});
    if (!textPath.empty())
        files.push_back({BookUserDictionaryPath(textPath)});
    return files;
}

UserDictionaryFiles::UserDictionaryFiles(std::shared_ptr<const Dictionary> dictionary)
    : m_pinyin(dictionary ? WrittenPinyin(*dictionary) : WrittenPinyin())
{
}

UserDictionaryFiles::Stamp UserDictionaryFiles::StampOf(const std::string& path)
{
    struct stat info {};
    // A failed stat gives the default stamp, which equals itself, so a file that stays absent
    // counts as unchanged.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {true,
            static_cast<std::uint64_t>(info.st_dev),
            static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
            info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec};
}

UserDictionaryFiles::Refreshed UserDictionaryFiles::Refresh(const std::vector<UserDictionaryFileWanted>& files)
{
    Refreshed refreshed;
    // Catches a file dropped from the end of the list, which the loop would not notice.
    bool changed = files.size() != m_files.size();
    std::vector<Cached> now;
    now.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const UserDictionaryFileWanted& wanted = files[i];
        // Taken before the file is read: if the file changes in between, the older stamp no longer
        // matches at the next call and the file is read again.
        const Stamp stamp = StampOf(wanted.path);
        auto known = std::find_if(m_files.begin(), m_files.end(),
                                  [&](const Cached& file) { return file.path == wanted.path && file.stamp == stamp; });
        if (known != m_files.end()) {
            // The same files in another order also need a new dictionary, since the order decides
            // which entry wins.
            changed = changed || i >= m_files.size() || m_files[i].path != wanted.path;
            // Copied, not moved, because a path named twice must still be found in m_files the
            // second time.
            now.push_back(*known);
            continue;
        }
        changed = true;
        // Remembered even when reading fails, with null entries, so the same failure is neither
        // tried nor reported again until the stamp differs.
        Cached file{wanted.path, stamp, nullptr, 0};
        std::string content;
        const UserDictionaryFileError error = ReadUserDictionaryFile(wanted.path, content);
        if (error && (error.kind != UserDictionaryFileError::Kind::NotFound || wanted.required)) {
            refreshed.reports.push_back({wanted.path, error, {}});
        } else if (!error) {
            UserDictionaryText parsed = ParseUserDictionary(content, m_pinyin);
            file.entries = std::make_shared<const std::vector<UserEntry>>(std::move(parsed.entries));
            file.fingerprint = FingerprintOf(content);
            if (!parsed.problems.empty())
                refreshed.reports.push_back({wanted.path, {}, std::move(parsed.problems)});
        }
        now.push_back(std::move(file));
    }
    // Replaced only after the loop, which looks up the old list throughout.
    m_files = std::move(now);
    if (changed) {
        std::vector<UserDictionaryFileEntries> entries;
        bool any = false;
        for (const Cached& file : m_files) {
            entries.push_back({file.path, file.entries, file.fingerprint});
            // Entries are null for a file that could not be read, hence the test before looking
            // inside.
            any = any || (file.entries && !file.entries->empty());
        }
        m_dictionary = any ? std::make_shared<const UserDictionary>(std::move(entries)) : nullptr;
    }
    // With nothing changed this is the same object as at the last call.
    refreshed.dictionary = m_dictionary;
    return refreshed;
}

}  // namespace reading
