// "打开txt文件", or a file dropped on the window: replaces the editor's text
// with a text file's and remembers the file's title as the name later saves
// propose.

#include "app/text/TextFileReading.h"
#include "app/VelmoraDlg.h"
#include "platform/afx/EditControlText.h"
#include "platform/base/PathText.h"
#include "platform/com/WinError.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// A file that is no text to read is refused with a stop icon, naming it;
// the editor keeps its text.
void Refuse(const WCHAR* format, const CString& path)
{
    CString message;
    message.Format(format, path.GetString());
    AfxMessageBox(message, MB_ICONSTOP);
}

// Why the file could not be read whole.
void RefuseFile(const TextFileRead& read, const CString& path)
{
    switch (read.file) {
    case WholeFileProblem::None:
        return;
    case WholeFileProblem::CannotRead:
    case WholeFileProblem::Interrupted: {
        // Reported by the platform, as any file exception that leaves a
        // handler: the cause in the system's words. The editor keeps its text.
        const LONG error = Win32ErrorFromErrno(read.error);
        AfxThrowFileException(CFileException::OsErrorToException(error), error, path);
    }
    case WholeFileProblem::NotRegular:
        // A device or a pipe may never end (a link to /dev/zero) or never
        // answer (a pipe nobody writes to).
        Refuse(u"%s 不是普通文件（而是设备、管道或套接字），无法打开。请选择一个文本文件。", path);
        return;
    case WholeFileProblem::TooLarge: {
        CString message;
        message.Format(u"文件 %s 太大（超过 %u MB），无法打开。", path.GetString(),
                       static_cast<unsigned>(kMaxTextFileBytes / (1024 * 1024)));
        AfxMessageBox(message);
        return;
    }
    }
}

// Why the EPUB book the file holds cannot be read.
void RefuseBook(EpubText::Problem problem, const CString& path)
{
    switch (problem) {
    case EpubText::Problem::None:
        return;
    case EpubText::Problem::Encrypted:
        Refuse(u"%s 是加密的（有数字版权保护的）EPUB 电子书，无法读取。", path);
        return;
    case EpubText::Problem::NotAnArchive:
    case EpubText::Problem::DamagedPart:
        Refuse(u"%s 不是有效的 EPUB 电子书（压缩包已损坏，或缺少书的组成部分），无法打开。", path);
        return;
    case EpubText::Problem::PathOutside:
        Refuse(u"EPUB 电子书 %s 引用了压缩包以外的文件，为安全起见不予打开。", path);
        return;
    case EpubText::Problem::TooLarge: {
        // A small file may unpack to far more: the limit is on what it unpacks to.
        CString message;
        message.Format(u"EPUB 电子书 %s 解压后超过 %u MB 的上限，无法打开。", path.GetString(),
                       static_cast<unsigned>(kMaxTextFileBytes / (1024 * 1024)));
        AfxMessageBox(message, MB_ICONSTOP);
        return;
    }
    case EpubText::Problem::NoPackage:
        Refuse(u"EPUB 电子书 %s 的包文件（书的内容清单）无法读取，无法打开。", path);
        return;
    }
}

}  // namespace

void CVelmoraDlg::OnBnClickedOpenTxt()
{
    CFileDialog dialog(TRUE, u".txt", nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST,
                       u"文本文档 (*.txt)|*.txt|EPUB 电子书 (*.epub)|*.epub|", nullptr, 0, TRUE);
    if (!m_strTextFolder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = m_strTextFolder;
    if (dialog.DoModal() == IDCANCEL)
        return;

    OpenTextFile(dialog.GetPathName());
}

void CVelmoraDlg::OnDropFiles(HDROP hDropInfo)
{
    // Of several files, the first is opened, as one file can be in the editor.
    const UINT length = DragQueryFile(hDropInfo, 0, nullptr, 0);
    std::u16string path(length, u'\0');
    if (length > 0)
        DragQueryFile(hDropInfo, 0, path.data(), length + 1);
    DragFinish(hDropInfo);
    if (length > 0)
        OpenTextFile(CString(path));
}

void CVelmoraDlg::OpenTextFile(const CString& path)
{
    m_strFileTitle = FileTitleOfPath(path);

    // A novel takes a while to read and decode: that happens away from the
    // window, which keeps answering but takes no input until the text is in.
    TextFileRead read;
    AfxRunWhileBusy([&] { read = ReadTextFile(PathFromUtf16(path.Str())); });
    switch (read.problem) {
    case TextFileRead::Problem::None:
        break;
    case TextFileRead::Problem::File:
        RefuseFile(read, path);
        return;
    case TextFileRead::Problem::NotText:
        Refuse(u"%s 不是文本文件（而是图片、音频、压缩包或程序等），无法朗读。请选择一个文本文件。", path);
        return;
    case TextFileRead::Problem::Book:
        RefuseBook(read.book, path);
        return;
    }
    m_strText = CString(std::move(read.text));
    m_textFileIdentity = read.identity;
    m_textFilePath = PathFromUtf16(path.Str());
    m_bookTitle = std::move(read.title);
    m_bookAuthor = std::move(read.author);
    m_textIsEpub = read.epub;
    m_bookCover = std::move(read.cover);
    // The book counts a line break as one unit, the editor's text as two
    // (CR LF): the chapters start where they are in the editor's text.
    m_bookChapters = std::move(read.chapters);
    std::vector<std::size_t> starts;
    for (const BookChapter& chapter : m_bookChapters)
        starts.push_back(chapter.start);
    starts = EditControlPositions(m_strText.Str(), std::move(starts));
    for (std::size_t k = 0; k < starts.size(); ++k)
        m_bookChapters[k].start = starts[k];
    m_strTextFolder = path.Left(std::max(path.ReverseFind(u'/'), 1));
    UpdateData(FALSE);
}
