// "暂不分割": asks for the file, then saves the whole text into it.

#include "convert/SaveAudioDlg.h"

void CSaveAudioDlg::SaveSingleFile()
{
    // The filter and the extension added to a bare name follow the file type
    // chosen; a name typed with another known extension takes that type.
    // No overwrite prompt: an existing file is replaced.
    const CString extension(engine::InfoOf(m_request.fileType).extension);
    const CString filter = u"音频文件 (*" + extension + u")|*" + extension + u"|";
    CFileDialog dialog(FALSE, extension, m_fileTitle, OFN_EXPLORER, filter, nullptr, 0, TRUE);
    if (!m_textFolder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = m_textFolder;
    if (dialog.DoModal() == IDCANCEL) {
        EndWithoutWorker();
        return;
    }
    StartWorker(SaveKind::OneFile, dialog.GetPathName(), CString());
}
