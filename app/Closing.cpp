// Closing the main window. Escape and Enter close it as they close any
// dialog, which is easily done by mistake while typing; so when the user has
// changed the editor's text, they ask before that text is lost. Opening or
// dropping a file and "清空编辑框" set the editor's text anew, which counts as
// unchanged; saving does not. The close box, Alt+F4 and the system menu close
// at once, as a window's own close command does everywhere.

#include "app/VelmoraDlg.h"

void CVelmoraDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (MayCloseWithTheText())
        EndDialog(IDOK);
}

void CVelmoraDlg::OnCancel()
{
    if (m_bClosingByCommand || MayCloseWithTheText())
        EndDialog(IDCANCEL);
}

bool CVelmoraDlg::MayCloseWithTheText()
{
    if (!TextChangedByUser())
        return true;
    return AfxQuestionBox(u"编辑框中的文字还没有保存，确定要退出吗？", u"退出") == IDOK;
}

bool CVelmoraDlg::TextChangedByUser()
{
    // The edit control's own flag: set by typing, pasting, undo and redo,
    // cleared when the program sets the text.
    return SendDlgItemMessage(IDC_TEXT, EM_GETMODIFY, 0, 0) != 0;
}
