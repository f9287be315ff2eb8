// "保存wav文件": opens the save dialog over the main dialog.

#include "app/VelmoraDlg.h"
#include "convert/SaveAudioDlg.h"

void CVelmoraDlg::OnBnClickedSaveWav()
{
    if (!UpdateData(TRUE))
        return;
    // The text stays as it is now: the main dialog takes no input while the
    // save dialog is open.
    CSaveAudioDlg dlg;
    dlg.DoModal();
}
