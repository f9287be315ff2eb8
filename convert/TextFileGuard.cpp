/*
 * Puts the path into a Chinese message shown with a stop icon.
 */
#include "convert/TextFileGuard.h"

#include "platform/afx/MessageBox.h"

void RefuseTheTextFileAsTarget(const CString& path)
{
    CString message;
    message.Format(u"%s 就是正在转换的文本文件，保存到这里会把它覆盖。请换一个名称再保存。", path.GetString());
    AfxMessageBox(message, MB_ICONSTOP);
}
