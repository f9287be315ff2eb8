/*
 * Runs Qt's file dialog behind the interface of CFileDialog. The constructor only stores the
 * caller's wishes; DoModal translates them into Qt settings, shows the dialog and, on acceptance,
 * keeps the chosen path for GetPathName and GetFileTitle. The folder of that path is shared by all
 * file dialogs of the run and becomes the start folder of the next one that names none.
 */
#include "platform/afx/FileDialog.h"

#include "platform/afx/detail/UiThread.h"
#include "platform/afx/detail/KeptFocus.h"
#include "platform/afx/detail/ModalOwner.h"
#include "platform/afx/detail/QtText.h"
#include "platform/afx/detail/WindowRecord.h"
#include "platform/com/ComBase.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace afx::detail;

namespace {

// The folder of the last name chosen in a file dialog during this run (user-
// interface thread only).
QString& LastChosenFolder()
{
    static QString folder;
    return folder;
}

// The caller's folder comes first, then the folder of the last choice, then the home folder.
QString StartFolder(LPCWSTR initialDir)
{
    if (initialDir && *initialDir)
        return ToQString(CString(initialDir));
    if (!LastChosenFolder().isEmpty())
        return LastChosenFolder();
    return QDir::homePath();
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_defExt(lpszDefExt),
      m_fileName(lpszFileName),
      m_dwFlags(dwFlags),
      m_filter(lpszFilter),
      m_pParentWnd(pParentWnd)
{
    // Paired with CoUninitialize in the destructor, so COM stays initialised for as long as the
    // object lives.
    CoInitialize();
}

CFileDialog::~CFileDialog()
{
    CoUninitialize();
}

// For example, "Text|*.txt;*.log|All|*.*||" gives "Text (*.txt *.log)" and "All (*.*)".
std::vector<CString> CFileDialog::ParseFilter(LPCWSTR lpszFilter)
{
    // "text|patterns|text|patterns|" -> "text (patterns)", patterns separated by blanks.
    std::vector<CString> parts;
    CString current;
    for (const WCHAR* p = lpszFilter ? lpszFilter : u""; *p; ++p) {
        if (*p == u'|') {
            parts.push_back(current);
            current.Empty();
        } else {
            current += *p;
        }
    }
    // The last part counts even without a closing bar.
    if (!current.IsEmpty())
        parts.push_back(current);

    std::vector<CString> filters;
    // Parts are taken in pairs; a single one left over, such as the empty part from a doubled
    // final bar, is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        CString patterns;
        const CString& list = parts[i + 1];
        for (int k = 0; k < list.GetLength(); ++k)
            patterns += list.GetAt(k) == u';' ? u' ' : list.GetAt(k);
        filters.push_back(parts[i] + u" (" + patterns + u")");
    }
    return filters;
}

INT_PTR CFileDialog::DoModal()
{
    return OnUiThread([this]() -> INT_PTR {
        QWidget* owner = m_pParentWnd && m_pParentWnd->m_hWnd ? m_pParentWnd->m_hWnd->widget.data() : ModalOwner();
        QFileDialog dialog(owner);
        // Qt's own dialog behaves the same on every desktop: the filters, the
        // default extension and the overwrite rule below hold everywhere.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // Without OFN_FILEMUSTEXIST, the open dialog also accepts a name that does not exist yet.
        dialog.setFileMode(m_bOpenFileDialog && (m_dwFlags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                               : QFileDialog::AnyFile);
        // Qt asks before overwriting by default, so the question is turned off unless the caller
        // wanted it.
        if (!(m_dwFlags & OFN_OVERWRITEPROMPT))
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        QStringList filters;
        for (const CString& filter : ParseFilter(m_filter))
            filters << ToQString(filter);
        if (!filters.isEmpty()) {
            // The texts already name their patterns; Qt need not add them again.
            dialog.setOption(QFileDialog::HideNameFilterDetails);
            dialog.setNameFilters(filters);
        }
        if (!m_defExt.IsEmpty()) {
            QString suffix = ToQString(m_defExt);
            // Both "txt" and ".txt" are accepted as the default extension.
            if (suffix.startsWith(QLatin1Char('.')))
                suffix.remove(0, 1);
            dialog.setDefaultSuffix(suffix);
        }
        // A proposed name without a folder is taken in the start folder.
        dialog.setDirectory(StartFolder(m_ofn.lpstrInitialDir));
        if (!m_fileName.IsEmpty())
            dialog.selectFile(ToQString(m_fileName));

        KeptFocus focus;
        const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        // Hidden first, so that the owner's control can take the focus again.
        dialog.hide();
        focus.Restore();
        // Cancelling leaves both the stored path and the remembered folder unchanged.
        if (!accepted)
            return IDCANCEL;
        const QString chosen = dialog.selectedFiles().constFirst();
        LastChosenFolder() = QFileInfo(chosen).absolutePath();
        m_pathName = FromQString(chosen);
        return IDOK;
    });
}

CString CFileDialog::GetPathName() const
{
    return m_pathName;
}

CString CFileDialog::GetFileTitle() const
{
    return FileTitleOfPath(m_pathName);
}

CString FileTitleOfPath(const CString& path)
{
    // Without a slash ReverseFind gives -1, so the name starts at 0 and is the whole path.
    const CString name = path.Mid(path.ReverseFind(u'/') + 1);
    const int dot = name.ReverseFind(u'.');
    // Only the last extension goes: "/books/part.1.txt" gives "part.1". A dot in first place does
    // not count, so ".profile" stays whole.
    return dot > 0 ? name.Left(dot) : name;
}

