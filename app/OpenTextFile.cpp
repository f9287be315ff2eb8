// "打开txt文件", or a file dropped on the window: replaces the editor's text
// with a text file's and remembers the file's title as the name later saves
// propose.

#include "app/text/TextFileDecoding.h"
#include "app/VelmoraDlg.h"
#include "platform/base/FileIdentity.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Larger files are refused rather than risk exhausting memory: the text is
// held several times over (file bytes, the program's copy, the editor's).
// 256 MiB is some fifty times the longest novel.
constexpr ULONGLONG kMaxTextFileBytes = 256ULL * 1024 * 1024;

struct TextFileRead {
    enum class Outcome { Read, NotRegular, TooLarge };
    Outcome outcome = Outcome::Read;
    std::u16string text;
    std::optional<FileIdentity> identity;
};

// Reads and decodes a text file; any thread.
TextFileRead ReadTextFile(const CString& path)
{
    TextFileRead read;
    CFile file(path, CFile::modeRead);
    if (!file.IsRegularFile()) {
        read.outcome = TextFileRead::Outcome::NotRegular;
        return read;
    }
    if (file.GetLength() > kMaxTextFileBytes) {
        read.outcome = TextFileRead::Outcome::TooLarge;
        return read;
    }
    // The bytes are decoded as one text once all are read, so a character
    // whose bytes straddle two reads stays whole. A file that grows while it
    // is read is refused at the limit, like one that was too large at once.
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const UINT count = file.Read(buffer, sizeof(buffer));
        if (count == 0)
            break;
        if (bytes.size() + count > kMaxTextFileBytes) {
            read.outcome = TextFileRead::Outcome::TooLarge;
            return read;
        }
        bytes.append(buffer, count);
    }
    read.text = DecodeTextFile(bytes);
    read.identity = IdentityOfPath(path.ToUtf8());
    file.Close();
    return read;
}

}  // namespace

void CVelmoraDlg::OnBnClickedOpenTxt()
{
    CFileDialog dialog(TRUE, u".txt", nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST, u"文本文档 (*.txt)|*.txt|", nullptr,
                       0, TRUE);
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
    // A file that cannot be opened or read raises the platform's file
    // exception, which reports the cause; the editor keeps its text.
    TextFileRead read;
    AfxRunWhileBusy([&] { read = ReadTextFile(path); });
    switch (read.outcome) {
    case TextFileRead::Outcome::NotRegular: {
        // A device or a pipe may never end (a link to /dev/zero) or never
        // answer (a pipe nobody writes to).
        CString message;
        message.Format(u"%s 不是普通文件（而是设备、管道或套接字），无法打开。请选择一个文本文件。", path.GetString());
        AfxMessageBox(message, MB_ICONSTOP);
        return;
    }
    case TextFileRead::Outcome::TooLarge: {
        CString message;
        message.Format(u"文件 %s 太大（超过 %u MB），无法打开。", path.GetString(),
                       static_cast<unsigned>(kMaxTextFileBytes / (1024 * 1024)));
        AfxMessageBox(message);
        return;
    }
    case TextFileRead::Outcome::Read:
        break;
    }
    m_strText = CString(std::move(read.text));
    m_textFileIdentity = read.identity;
    m_strTextFolder = path.Left(std::max(path.ReverseFind(u'/'), 1));
    UpdateData(FALSE);
}
