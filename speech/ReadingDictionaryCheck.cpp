// Tells the user, once at start, when the Mandarin voices cannot read through
// their dictionary and fall back to the speech engine's own reading.

#include "app/VelmoraDlg.h"
#include "reading/SharedDictionary.h"

LRESULT CVelmoraDlg::OnReportReadingDictionary(WPARAM, LPARAM)
{
    const reading::SharedDictionaryLoad load = reading::SharedDictionary();
    if (load.dictionary)
        return 0;
    const CString path = CString::FromUtf8(load.error.path);
    CString message;
    switch (load.error.kind) {
    case reading::DictionaryError::Kind::NotFound: message.Format(u"找不到普通话读音词典 %s。", path.GetString()); break;
    case reading::DictionaryError::Kind::Damaged: message.Format(u"普通话读音词典 %s 已损坏。", path.GetString()); break;
    default: message.Format(u"无法读取普通话读音词典 %s。", path.GetString()); break;
    }
    message += u"\n\n普通话语音将改用语音引擎自带的读法，数字、符号和多音字可能读错。请重新安装 Tembrix 以恢复词典。";
    AfxMessageBox(message, MB_OK);
    return 0;
}
