// "暂不分割": asks for the file, then saves the whole text into it.

#include "convert/SaveAudioDlg.h"
#include "convert/TextFileGuard.h"

void CSaveAudioDlg::SaveSingleFile()
{
    // No overwrite prompt: an existing file is replaced.
    CFileDialog dialog(FALSE, u".wav", m_source.fileTitle, OFN_EXPLORER, u"音频文件 (*.wav)|*.wav|", nullptr, 0, TRUE);
    if (dialog.DoModal() == IDCANCEL)
        return;
    const CString path = dialog.GetPathName();
    if (RefuseTheTextFileAsTarget(path, m_source.textFile))
        return;
    SaveOneFile(m_source.job, path, *this);
}
