// "试听": speaks the first characters of the editor's text through the voice's
// current output, with the current voice, format, rate and volume.

#include "app/VelmoraDlg.h"

void CVelmoraDlg::OnBnClickedPreview()
{
    BeginWaitCursor();
    if (!UpdateData(TRUE)) {
        EndWaitCursor();
        return;
    }

    // The user's dictionaries are read, and any bad line told, before the
    // voice speaks.
    UseUserDictionaries();

    // A negative count gives an empty text; a count past the end, the whole text.
    m_strPreview = m_strText.Left(m_nPreviewCount);

    HRESULT hr = m_cpVoice->Speak(m_strPreview, SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
    if (FAILED(hr))
        AfxMessageBox(u"试听时发生错误，这是由于字数过多，或者当前选择的语音不可用，请做相应更改后再试", MB_OK);

    hr = m_cpVoice->Resume();
    if (FAILED(hr))
        AfxMessageBox(u"试听时发生错误", MB_OK);

    EndWaitCursor();
}
