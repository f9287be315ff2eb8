// Without "暂不分割": asks for the name of a new folder, then saves the text
// cut into pieces of m_nSplitCount characters as numbered files in it.

#include "convert/SaveAudioDlg.h"
#include "convert/TextFileGuard.h"

void CSaveAudioDlg::SaveSplitFiles()
{
    // The name typed becomes the new folder; the filter shows folders.
    CFileDialog dialog(FALSE, nullptr, m_source.fileTitle, OFN_EXPLORER, u"文件夹|*..*|", nullptr, 0, TRUE);
    if (!m_source.textFolder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = m_source.textFolder;
    if (dialog.DoModal() == IDCANCEL)
        return;
    const CString folderPath = dialog.GetPathName();
    // Neither the folder nor any file the save will write may be the text.
    if (RefuseTheTextFileAsTarget(folderPath, m_source.textFile))
        return;
    for (const CString& target : SplitSaveTargets(m_source.job, folderPath, dialog.GetFileTitle()))
        if (RefuseTheTextFileAsTarget(target, m_source.textFile))
            return;
    ::SaveSplitFiles(m_source.job, folderPath, dialog.GetFileTitle(), *this);
}
