/*
 * Adds a voice from an archive or a folder by building it in a temporary folder inside the voices
 * folder and renaming it into place at the end. AddVoice picks Unpack or Copy by what the source
 * is, and both drive one Adding object. Begin has to come first, as it fixes the voice's name and
 * makes the temporary folder; the entries then go through Count, MakeFolders, Create, Write and
 * Close. Finish runs only after all entries were written. A failure is recorded in the shared
 * result by Fail, whose false travels back up, and the destructor removes what was unpacked.
 */
#include "engine/neural/VoiceAdding.h"

#include "platform/base/OneLine.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine::neural {

namespace {

// Both the block size libarchive reads the archive with and the size of the copy buffers.
constexpr std::size_t kBlock = 64 * 1024;

// The parts of a relative path inside an archive or a folder ("./a//b/" is
// a, b); nullopt for an absolute path, a `..` or a part that is not text.
std::optional<std::vector<std::string>> PathParts(const std::string& path)
{
    if (path.empty() || path[0] == '/' || !IsPlainUtf8Line(path))
        return std::nullopt;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With "a/" the last round starts at the path's size and gives an empty part, which is
    // dropped. The end is cut to the size when no slash follows, so start then passes the size and
    // the loop stops.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        // Refused rather than resolved, so that a joined path cannot climb out of the folder it is
        // joined to.
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            parts.push_back(part);
    }
    // May be empty, as for "./"; Unpack tests for that before it takes the first part.
    return parts;
}

// Leaves out the parts before `from`: with {v, a, b} and 1 the result is folder/a/b, and with
// `from` at the end it is the folder itself.
std::string Joined(const std::string& folder, const std::vector<std::string>& parts, std::size_t from)
{
    std::string path = folder;
    for (std::size_t i = from; i < parts.size(); ++i)
        path += "/" + parts[i];
    return path;
}

// The names of the folders a voice is unpacked into, and of a replaced voice
// on its way out.
constexpr const char* kAddingPrefix = ".adding-";
// Begin refuses names that start with a dot, so no voice can be given a name with either prefix.
constexpr const char* kReplacedPrefix = ".replaced-";

// Removes what adding voices left in `voicesFolder` when it was stopped for
// good (killed, or the machine went down) more than a day ago: no adding
// takes that long, so another one's folder is never taken from under it.
void RemoveLeftovers(const std::string& voicesFolder)
{
    std::error_code error;
    const auto dayAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& entry : std::filesystem::directory_iterator(voicesFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kAddingPrefix, 0) != 0 && name.rfind(kReplacedPrefix, 0) != 0)
            continue;
        std::error_code ignored;
        // is_directory follows a link, so links are ruled out separately.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored) &&
            std::filesystem::last_write_time(entry.path(), ignored) < dayAgo)
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

// Renames `from` to `to` unless something is there; errno EEXIST when it is.
bool PutInPlace(const std::string& from, const std::string& to)
{
    // The test and the rename are one step here, so two addings of the same name cannot overwrite
    // one another.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL means the flag is not supported; with other errors, EEXIST among them, errno is left
    // for the caller.
    if (errno != EINVAL)
        return false;
    // A file system that cannot rename without replacing: looked at first,
    // which leaves a moment for another adding of the same name to come in
    // between.
    struct stat info {};
    // lstat, so that a link counts as something there even when its target is missing.
    if (lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

// The state of one adding: the result so far, the temporary folder it owns and the running totals
// that the limits are checked against.
class Adding {
public:
    Adding(std::string voicesFolder, const VoiceAddOptions& options)
        : m_voicesFolder(std::move(voicesFolder)), m_options(options)
    {
    }

    ~Adding()
    {
        // Whatever was not put in place goes: nothing of a refused voice stays.
        std::error_code ignored;
        // Empty before Begin has made the folder and again once Finish has moved it into place.
        if (!m_temporary.empty())
            std::filesystem::remove_all(m_temporary, ignored);
    }

    // A copy would own the same temporary folder, and the first of the two destroyed would remove
    // it from under the other.
    Adding(const Adding&) = delete;
    Adding& operator=(const Adding&) = delete;

    VoiceAdd& Result() { return m_result; }
    const std::string& Temporary() const { return m_temporary; }

    // Returns false so that callers can record a problem and leave in one statement. A later call
    // replaces what an earlier one recorded.
    bool Fail(VoiceAddProblem problem, const std::string& entry = {}, std::string detail = {}, int error = 0)
    {
        m_result.problem = problem;
        m_result.entry = entry;
        m_result.detail = std::move(detail);
        m_result.error = error;
        return false;
    }

    // Takes the voice's name and makes the folder it is unpacked into.
    bool Begin(const std::string& name)
    {
        // Set before the name is checked, so that a refused name is in the result too.
        m_result.name = name;
        // Without a slash or a leading dot (which also rules out "." and "..") the path below is a
        // direct child of the voices folder.
        if (name.empty() || name[0] == '.' || !IsPlainUtf8Line(name) || name.find('/') != std::string::npos)
            return Fail(VoiceAddProblem::BadName, name);
        m_result.path = m_voicesFolder + "/" + name;
        struct stat info {};
        // Saves unpacking a voice that would be refused; the test that decides is the one in
        // PutInPlace, as the name may be taken meanwhile.
        if (!m_options.overwrite && lstat(m_result.path.c_str(), &info) == 0)
            return Fail(VoiceAddProblem::Exists, name);
        std::error_code made;
        // The error is not looked at: if the folder could not be made, mkdtemp fails below and
        // reports it.
        std::filesystem::create_directories(m_voicesFolder, made);
        RemoveLeftovers(m_voicesFolder);
        // Made next to the final place, so that the last step is a rename within one folder and
        // not a copy. mkdtemp writes the unique name over the X's.
        std::string temporary = m_voicesFolder + "/" + kAddingPrefix + "XXXXXX";
        if (!mkdtemp(temporary.data()))
            return Fail(VoiceAddProblem::CannotWrite, m_voicesFolder, {}, errno);
        // Set only once the folder exists, and before chmod, so that the destructor also removes
        // it when chmod fails.
        m_temporary = temporary;
        // mkdtemp makes it for its owner alone; a voice is read as the
        // folders it is unpacked from are.
        if (chmod(m_temporary.c_str(), 0755) != 0)
            return Fail(VoiceAddProblem::CannotWrite, m_temporary, {}, errno);
        return true;
    }

    // Counts an entry against the limit of entries.
    bool Count(const std::string& entry)
    {
        // Asked here as well as in Write, since folders and empty files write no bytes.
        if (Interrupted())
            return false;
        // Counted first, so exactly kVoiceEntriesLimit entries pass and the next one is refused.
        if (++m_entries > kVoiceEntriesLimit)
            return Fail(VoiceAddProblem::TooMuch, entry);
        return true;
    }

    // Makes the folders of `parts` from `from` on (each one's parents first).
    bool MakeFolders(const std::vector<std::string>& parts, std::size_t from, std::size_t to, const std::string& entry)
    {
        // With parts {v, a, b}, `from` 1 and `to` 3 this makes a, then a/b, in the temporary
        // folder. With `to` 1 it makes nothing, as the temporary folder stands for v.
        for (std::size_t end = from + 1; end <= to; ++end) {
            std::vector<std::string> upTo(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(end));
            const std::string path = Joined(m_temporary, upTo, from);
            if (mkdir(path.c_str(), 0755) == 0)
                continue;
            struct stat info {};
            // A folder made for an earlier entry is fine, as entries share parents and may name a
            // folder again. A file under that name is a duplicate.
            if (errno == EEXIST && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                continue;
            return errno == EEXIST ? Fail(VoiceAddProblem::Duplicate, entry)
                                   : Fail(VoiceAddProblem::CannotWrite, entry, {}, errno);
        }
        return true;
    }

    // Opens the file of `parts` from `from` on, made new; -1 when it failed.
    int Create(const std::vector<std::string>& parts, std::size_t from, const std::string& entry, std::uint64_t size)
    {
        // An early refusal by the declared size, before anything is made; Write counts the bytes
        // that really come.
        if (size > kVoiceEntryLimit) {
            Fail(VoiceAddProblem::EntryTooLarge, entry);
            return -1;
        }
        if (m_total + size > kVoiceTotalLimit) {
            Fail(VoiceAddProblem::TooMuch, entry);
            return -1;
        }
        // The last part is the file's own name, so only the parts before it become folders.
        if (!MakeFolders(parts, from, parts.size() - 1, entry))
            return -1;
        const std::string path = Joined(m_temporary, parts, from);
        // O_EXCL makes a second entry with the same path fail with EEXIST instead of overwriting
        // the first. The mode is fixed, so the source's permissions are not carried over.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
            Fail(errno == EEXIST ? VoiceAddProblem::Duplicate : VoiceAddProblem::CannotWrite, entry, {}, errno);
        return fd;
    }

    // Without a callback nothing interrupts. When it returns true the problem is already recorded,
    // so callers just leave.
    bool Interrupted()
    {
        if (!m_options.interrupted || !m_options.interrupted())
            return false;
        Fail(VoiceAddProblem::Interrupted);
        return true;
    }

    // Writes bytes of an entry, within the limits.
    bool Write(int fd, const char* data, std::size_t size, std::uint64_t& entryBytes, const std::string& entry)
    {
        if (Interrupted())
            return false;
        // Added up before writing, so a block that passes a limit is not written. `entryBytes`
        // belongs to the caller and starts at 0 for each file, while m_total runs over all of
        // them.
        entryBytes += size;
        m_total += size;
        if (entryBytes > kVoiceEntryLimit)
            return Fail(VoiceAddProblem::EntryTooLarge, entry);
        if (m_total > kVoiceTotalLimit)
            return Fail(VoiceAddProblem::TooMuch, entry);
        // write may take fewer bytes than it was given, so the rest is offered again.
        while (size > 0) {
            const ssize_t wrote = write(fd, data, size);
            if (wrote < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes sets no errno and would repeat for ever, so it is reported as a
            // full disk.
            if (wrote <= 0)
                return Fail(VoiceAddProblem::CannotWrite, entry, {}, wrote < 0 ? errno : ENOSPC);
            data += wrote;
            size -= static_cast<std::size_t>(wrote);
        }
        return true;
    }

    bool Close(int fd, const std::string& entry)
    {
        // Some file systems report a failed write only on close, so the file counts as written
        // only after this.
        if (close(fd) != 0)
            return Fail(VoiceAddProblem::CannotWrite, entry, {}, errno);
        return true;
    }

    // Recognises, checks and puts the unpacked voice in place.
    bool Finish()
    {
        // Given the final name, since the temporary folder's own name is a made-up one.
        m_result.voice = ExamineVoiceFolder(m_temporary, m_result.name);
        if (!m_result.voice.Recognised())
            return Fail(VoiceAddProblem::NotAVoice);
        // Runs before the voice already there is touched, so a new voice that fails the check
        // leaves the old one as it was.
        if (m_options.check) {
            m_result.check = m_options.check(m_result.voice);
            // An interruption goes before the verdict, since a check that was cut short says
            // nothing about the voice.
            if (m_result.check.interrupted || Interrupted())
                return Fail(VoiceAddProblem::Interrupted);
            if (!m_result.check.usable)
                return Fail(VoiceAddProblem::Unusable);
        }
        const std::string& target = m_result.path;
        // Stays empty when nothing is replaced; the steps below tell by that whether there is a
        // voice to put back or remove.
        std::string old;
        struct stat info {};
        if (m_options.overwrite && lstat(target.c_str(), &info) == 0) {
            // The voice there steps aside under a name of its own first, and
            // is removed once the new one is in its place.
            old = m_voicesFolder + "/" + kReplacedPrefix + "XXXXXX";
            // mkdtemp serves only to find a free name. The folder is removed again so that the
            // rename also works when the target is a link or a file, which cannot be renamed onto
            // a folder.
            if (!mkdtemp(old.data()) || rmdir(old.c_str()) != 0 || rename(target.c_str(), old.c_str()) != 0)
                return Fail(VoiceAddProblem::CannotWrite, target, {}, errno);
        }
        if (!PutInPlace(m_temporary, target)) {
            // Kept now, because the rename that puts the old voice back may change errno.
            const int error = errno;
            if (!old.empty())
                rename(old.c_str(), target.c_str());
            return error == EEXIST ? Fail(VoiceAddProblem::Exists, m_result.name)
                                   : Fail(VoiceAddProblem::CannotWrite, target, {}, error);
        }
        // The folder now has its final name, so the destructor has nothing left to remove.
        m_temporary.clear();
        if (!old.empty()) {
            std::error_code ignored;
            // A failure here does not fail the adding, as the new voice is in place; what stays
            // has a prefix that RemoveLeftovers looks for.
            std::filesystem::remove_all(old, ignored);
        }
        // Examined again because the first examination was of the temporary path, which no longer
        // exists.
        m_result.voice = ExamineVoiceFolder(target, m_result.name);
        return true;
    }

private:
    std::string m_voicesFolder;
    // A reference, so the options have to outlive this object.
    const VoiceAddOptions& m_options;
    VoiceAdd m_result;
    std::string m_temporary;
    std::uint64_t m_total = 0;
    std::uint64_t m_entries = 0;
};

// Lets unique_ptr free the reader on each of Unpack's many ways out.
struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

// Reads the archive once from front to back. An entry's path and type are checked before it is
// written, and the first entry's top folder gives the voice its name.
bool Unpack(Adding& adding, const std::string& source)
{
    std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
    // The formats voices are published in, and no format that reads other
    // files than the archive (mtree) or starts programs for a filter.
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_bzip2(reader.get());
    archive_read_support_filter_xz(reader.get());
    archive_read_support_filter_lzma(reader.get());
    archive_read_support_filter_zstd(reader.get());
    if (archive_read_open_filename(reader.get(), source.c_str(), kBlock) != ARCHIVE_OK) {
        const int error = archive_errno(reader.get());
        const char* said = archive_error_string(reader.get());
        return adding.Fail(error == ENOENT || error == EACCES ? VoiceAddProblem::CannotRead
                                                              : VoiceAddProblem::NotAnArchive,
                           {}, said ? said : "", error);
    }
    // True until an entry has named the voice. A header that fails before that means the source is
    // no archive; a later one means a damaged or unreadable archive.
    bool first = true;
    // The entry reached last, to name in the result when the next header cannot be read.
    std::string last;
    std::vector<char> buffer(kBlock);
    for (;;) {
        archive_entry* entry = nullptr;
        const int read = archive_read_next_header(reader.get(), &entry);
        if (read == ARCHIVE_EOF)
            break;
        // A warning still comes with an entry that can be used; lower codes are failures.
        if (read < ARCHIVE_WARN) {
            const char* said = archive_error_string(reader.get());
            return adding.Fail(first ? VoiceAddProblem::NotAnArchive : VoiceAddProblem::CannotRead, last,
                               said ? said : "", archive_errno(reader.get()));
        }
        // Null when the name cannot be given as text; the empty name is then refused by PathParts.
        const char* pathname = archive_entry_pathname(entry);
        const std::string name = pathname ? pathname : "";
        last = name;
        if (!adding.Count(name))
            return false;
        const std::optional<std::vector<std::string>> parts = PathParts(name);
        if (!parts)
            return adding.Fail(VoiceAddProblem::UnsafePath, name);
        // Hard links are asked for separately, because the file type alone does not show them.
        if (archive_entry_hardlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
            return adding.Fail(VoiceAddProblem::Link, name);
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
        if (!folder && archive_entry_filetype(entry) != AE_IFREG)
            return adding.Fail(VoiceAddProblem::Special, name);
        // Refuses "./", which has no parts, and a file outside a folder such as "model.onnx"; the
        // folder entry "voice/" passes.
        if (parts->empty() || (parts->size() == 1 && !folder))
            return adding.Fail(VoiceAddProblem::NoTopFolder, name);
        if (first) {
            if (!adding.Begin(parts->front()))
                return false;
            first = false;
        } else if (parts->front() != adding.Result().name) {
            return adding.Fail(VoiceAddProblem::NoTopFolder, name);
        }
        if (folder) {
            if (!adding.MakeFolders(*parts, 1, parts->size(), name))
                return false;
            continue;
        }
        // An entry without a stated size counts as 0 here, which leaves the limits to Write.
        const std::uint64_t size =
            archive_entry_size_is_set(entry) ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
        const int fd = adding.Create(*parts, 1, name, size);
        if (fd < 0)
            return false;
        std::uint64_t written = 0;
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.get(), buffer.data(), buffer.size());
            if (got == 0)
                break;
            if (got < 0) {
                close(fd);
                const char* said = archive_error_string(reader.get());
                return adding.Fail(VoiceAddProblem::CannotRead, name, said ? said : "",
                                   archive_errno(reader.get()));
            }
            if (!adding.Write(fd, buffer.data(), static_cast<std::size_t>(got), written, name)) {
                close(fd);
                return false;
            }
        }
        if (!adding.Close(fd, name))
            return false;
    }
    // The archive opened but held no entries, so Begin was not called and there is nothing to
    // finish.
    if (first)
        return adding.Fail(VoiceAddProblem::NoTopFolder);
    return true;
}

// Walks the folder and puts its entries through the same checks as Unpack, with the source
// folder's own name as the voice's.
bool Copy(Adding& adding, const std::string& source)
{
    // Made absolute and normal so that a source like "." still has a folder name to give the
    // voice.
    std::filesystem::path from = std::filesystem::absolute(source).lexically_normal();
    // "/x/v/" ends in an empty file name, so its parent "/x/v" is taken. For "/" the name stays
    // empty and Begin refuses it.
    if (from.filename().empty())
        from = from.parent_path();
    if (!adding.Begin(from.filename().string()))
        return false;
    const std::filesystem::path temporary = adding.Temporary();
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(from, std::filesystem::directory_options::none, error);
    std::vector<char> buffer(kBlock);
    // An error from opening the folder or from a step of the walk ends the loop and is reported
    // after it.
    for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
        const std::filesystem::path& path = walk->path();
        // Copying a folder that holds the voices must not copy the copy.
        if (path == temporary) {
            walk.disable_recursion_pending();
            continue;
        }
        // Named from the parent folder, so /x/v/a.txt becomes v/a.txt: part 0 is the voice's
        // folder, as in an archive.
        const std::string name = path.lexically_relative(from.parent_path()).string();
        if (!adding.Count(name))
            return false;
        const std::optional<std::vector<std::string>> parts = PathParts(name);
        if (!parts)
            return adding.Fail(VoiceAddProblem::UnsafePath, name);
        struct stat info {};
        // lstat shows a link itself and not its target, so that it can be refused.
        if (lstat(path.c_str(), &info) != 0)
            return adding.Fail(VoiceAddProblem::CannotRead, name, {}, errno);
        if (S_ISLNK(info.st_mode))
            return adding.Fail(VoiceAddProblem::Link, name);
        if (S_ISDIR(info.st_mode)) {
            if (!adding.MakeFolders(*parts, 1, parts->size(), name))
                return false;
            continue;
        }
        if (!S_ISREG(info.st_mode))
            return adding.Fail(VoiceAddProblem::Special, name);
        // The file may have changed since lstat: O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a
        // FIFO from holding up the open.
        const int in = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0)
            return adding.Fail(VoiceAddProblem::CannotRead, name, {}, errno);
        // The size from lstat serves the early limits only; the loop copies until read returns 0,
        // even if the file has grown.
        const int out = adding.Create(*parts, 1, name, static_cast<std::uint64_t>(info.st_size));
        if (out < 0) {
            close(in);
            return false;
        }
        std::uint64_t written = 0;
        for (;;) {
            const ssize_t got = read(in, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                // Kept because the two closes may change errno.
                const int readError = errno;
                close(in);
                close(out);
                return adding.Fail(VoiceAddProblem::CannotRead, name, {}, readError);
            }
            if (got == 0)
                break;
            if (!adding.Write(out, buffer.data(), static_cast<std::size_t>(got), written, name)) {
                close(in);
                close(out);
                return false;
            }
        }
        close(in);
        if (!adding.Close(out, name))
            return false;
    }
    if (error)
        return adding.Fail(VoiceAddProblem::CannotRead, source, {}, error.value());
    return true;
}

}  // namespace

VoiceAdd AddVoice(const std::string& source, const std::string& voicesFolder, const VoiceAddOptions& options)
{
    Adding adding(voicesFolder, options);
    struct stat info {};
    // stat follows links, so the source itself may be a link, while links inside it are refused.
    // For something that is neither folder nor file, Fail's false keeps Finish from running.
    if (stat(source.c_str(), &info) != 0)
        adding.Fail(VoiceAddProblem::CannotRead, source, {}, errno);
    else if (S_ISDIR(info.st_mode) ? Copy(adding, source) : S_ISREG(info.st_mode) ? Unpack(adding, source)
                                                                                  : adding.Fail(VoiceAddProblem::NotFileOrFolder, source))
        adding.Finish();
    // The result is copied out before the destructor of `adding` removes a temporary folder that
    // is still there.
    return adding.Result();
}

}  // namespace engine::neural
