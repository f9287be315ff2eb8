// "暂不分割": asks for the file, then saves the whole text into it.

#include "convert/SaveAudioDlg.h"
#include "convert/TextFileGuard.h"

void CSaveAudioDlg::SaveSingleFile()
{
    // The filter and the extension added to a bare name follow the file type
    // chosen; a name typed with another known extension takes that type.
    // No overwrite prompt: an existing file is replaced.
    const CString extension = sapi::FileExtension(m_source.job.fileType);
    const CString filter = u"音频文件 (*" + extension + u")|*" + extension + u"|";
    CFileDialog dialog(FALSE, extension, m_source.fileTitle, OFN_EXPLORER, filter, nullptr, 0, TRUE);
    if (!m_source.textFolder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = m_source.textFolder;
    if (dialog.DoModal() == IDCANCEL)
        return;
    const CString path = dialog.GetPathName();
    if (RefuseTheTextFileAsTarget(path, m_source.textFile))
        return;
    SaveOneFile(m_source.job, path, *this);
}
