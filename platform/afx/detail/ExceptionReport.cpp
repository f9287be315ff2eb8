// A platform exception that reaches the user: its message in a message box.

#include "platform/afx/MessageBox.h"
#include "platform/afxcore/File.h"

int CException::ReportError(UINT nType) const
{
    CString message;
    GetErrorMessage(message);
    return AfxMessageBox(message, nType);
}
