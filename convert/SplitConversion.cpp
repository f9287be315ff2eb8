// Without "暂不分割": asks for the name of a new folder, then saves the text
// cut into pieces of m_nSplitCount characters (or by chapter) as numbered
// files in it.

#include "convert/SaveAudioDlg.h"

void CSaveAudioDlg::SaveSplitFiles()
{
    // The name typed becomes the new folder; the filter shows folders.
    CFileDialog dialog(FALSE, nullptr, m_fileTitle, OFN_EXPLORER, u"文件夹|*..*|", nullptr, 0, TRUE);
    if (!m_textFolder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = m_textFolder;
    if (dialog.DoModal() == IDCANCEL) {
        EndWithoutWorker();
        return;
    }
    StartWorker(SaveKind::NumberedFiles, dialog.GetPathName(), dialog.GetFileTitle());
}
