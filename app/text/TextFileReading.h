#pragma once
// Reading a text file the user names, for the window and the command line
// alike: only a regular file (a device or a pipe may never end, or never
// answer), never past 256 MiB, and only if it is text, decoded.

#include "app/text/EpubText.h"
#include "platform/base/FileIdentity.h"
#include "platform/base/WholeFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Larger files are refused rather than risk exhausting memory: the text is
// held several times over (file bytes, the program's copy, the editor's).
// 256 MiB is some fifty times the longest novel.
inline constexpr std::uint64_t kMaxTextFileBytes = 256ULL * 1024 * 1024;

struct TextFileRead {
    // Which step of reading stopped. Each step's own problem says why, kept
    // as that step said it: no problem is turned into another on the way up.
    enum class Problem {
        None,
        File,     // the file could not be read whole: `file` says why
        NotText,  // a binary format, or full of control characters
        Book,     // an EPUB book that cannot be read: `book` says why (`leftOut` names parts)
    };
    Problem problem = Problem::None;
    WholeFileProblem file = WholeFileProblem::None;  // Interrupted: the caller asked to stop
    int error = 0;                                   // the system's errno, for CannotRead
    EpubText::Problem book = EpubText::Problem::None;
    std::u16string text;                    // when read
    std::u16string title, author;           // an EPUB book's, when it gives them
    std::vector<BookChapter> chapters;      // an EPUB book's table of contents
    // An EPUB book's spine documents that cannot be read: left out when the
    // caller allowed it, else why it was refused.
    std::vector<std::string> leftOut;
    std::vector<EpubText::Cut> cut;         // an EPUB book's names cut to their longest
    std::optional<FileIdentity> identity;   // of the file read (not of a stream)
    bool epub = false;                      // the text is an EPUB book's
    // The cover an EPUB book names, its origin "BOOK: PATH IN THE BOOK".
    std::optional<BookCover> cover;
};

// Reads and decodes the file at `path` (bytes, as the system names it); any
// thread. Opening never waits. `damaged` says what becomes of an EPUB book
// whose documents cannot all be read.
TextFileRead ReadTextFile(const std::string& path, DamagedParts damaged = DamagedParts::Refuse);

// Reads and decodes what an open descriptor gives to its end (standard
// input), checking `interrupted` while it waits for more.
TextFileRead ReadTextStream(int fd, const std::function<bool()>& interrupted,
                            DamagedParts damaged = DamagedParts::Refuse);
