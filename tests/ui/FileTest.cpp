/*
 * Checks how a failed file operation becomes a CFileException cause and message. The first test
 * opens real paths through CFile and reads the exception; the second feeds errno values through
 * Win32ErrorFromErrno and then OsErrorToException, for errors that are hard to provoke on disk.
 */
#include "platform/afxcore/File.h"
#include "platform/com/WinError.h"
#include "support/Corpus.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace testsupport;

TEST(FileTest, OpenFailuresCarryTheCauseAndThePath)
{
    TempDir dir;
    const struct Row {
        std::filesystem::path path;
        int cause;
        const char16_t* message;
    } rows[] = {
        {dir / "nothing.txt", CFileException::fileNotFound, u"没有找到 %1。"},
        {dir / "no-folder" / "x.txt", CFileException::fileNotFound, u"没有找到 %1。"},
        // A folder cannot be opened as a file.
        {dir.path(), CFileException::accessDenied, u"拒绝访问 %1。"},
    };
    for (const Row& row : rows) {
        const CString path = CString::FromUtf8(row.path.string());
        try {
            CFile file(path, CFile::modeRead);
            // Reached only if the constructor did not throw. The loop goes on, so the other rows
            // are still checked.
            ADD_FAILURE() << "opened " << row.path;
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, row.cause) << row.path;
            EXPECT_EQ(e.m_strFileName, path);
            CString message;
            e.GetErrorMessage(message);
            // The expected text is the row's template with the two characters %1 replaced by the
            // full path, not just the file name.
            std::u16string expected = row.message;
            expected.replace(expected.find(u"%1"), 2, path.Str());
            EXPECT_EQ(message.Str(), expected);
        }
    }
}

TEST(FileTest, OsErrorsMapToTheWindowsCauses)
{
    const struct {
        int error;
        int cause;
    } rows[] = {
        {ENOENT, CFileException::fileNotFound},     {EACCES, CFileException::accessDenied},
        {EISDIR, CFileException::accessDenied},     {ENAMETOOLONG, CFileException::badPath},
        {EMFILE, CFileException::tooManyOpenFiles}, {EIO, CFileException::hardIO},
        {ENOSPC, CFileException::diskFull},         {EBUSY, CFileException::sharingViolation},
        {EXDEV, CFileException::genericException},
    };
    // Both conversions run in a chain: ENOSPC, for example, has to come out as diskFull, and EXDEV
    // as genericException.
    for (const auto& row : rows)
        EXPECT_EQ(CFileException::OsErrorToException(Win32ErrorFromErrno(row.error)), row.cause) << row.error;
}
