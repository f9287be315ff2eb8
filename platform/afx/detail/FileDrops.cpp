#include "platform/afx/FileDrops.h"

#include "platform/afx/Wnd.h"
#include "platform/afx/detail/FileDropTarget.h"
#include "platform/afx/detail/MessageRouting.h"
#include "platform/afx/detail/QtText.h"
#include "platform/afx/detail/WindowRecord.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <vector>

struct HDROP__ {
    std::vector<CString> files;
};

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    if (!hDrop)
        return 0;
    if (iFile == 0xFFFFFFFF)
        return static_cast<UINT>(hDrop->files.size());
    if (iFile >= hDrop->files.size())
        return 0;
    const CString& path = hDrop->files[iFile];
    const UINT length = static_cast<UINT>(path.GetLength());
    if (!lpszFile || cch == 0)
        return length;
    const UINT copied = std::min(length, cch - 1);
    std::copy_n(path.GetString(), copied, lpszFile);
    lpszFile[copied] = u'\0';
    return copied;
}

void DragFinish(HDROP hDrop)
{
    delete hDrop;
}

namespace afx::detail {

namespace {

// The local files a drag carries; none for text or remote addresses.
std::vector<CString> LocalFiles(const QMimeData* data)
{
    std::vector<CString> files;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                files.push_back(FromQString(url.toLocalFile()));
    return files;
}

// Takes the drags of files over one widget for its dialog, and leaves every
// other drag to the widget.
class FileDropFilter final : public QObject {
public:
    FileDropFilter(HWND dialog, QObject* parent) : QObject(parent), m_dialog(dialog) { setObjectName(kName); }

    // Found by name: without a meta-object of its own, a search by class
    // would find every child.
    static constexpr const char* kName = "afx-file-drop-filter";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (LocalFiles(drag->mimeData()).empty())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            std::vector<CString> files = LocalFiles(drop->mimeData());
            if (files.empty())
                return false;
            drop->acceptProposedAction();
            // Posted, as Windows posts it: the drop ends before the handler
            // opens files or message boxes.
            auto* hDrop = new HDROP__{std::move(files)};
            QPointer<QWidget> dialogWidget = m_dialog->widget;
            HWND dialog = m_dialog;
            QTimer::singleShot(0, this, [dialogWidget, dialog, hDrop] {
                if (dialogWidget)
                    Dispatch(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0);
                else
                    DragFinish(hDrop);
            });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    HWND m_dialog;
};

void Watch(QWidget* widget, HWND dialog, bool accept)
{
    if (!widget)
        return;
    // A scrolling control (the editor) takes its drags in its viewport.
    QWidget* target = widget;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        target = area->viewport();
    for (QObject* old : target->findChildren<QObject*>(QString::fromLatin1(FileDropFilter::kName),
                                                        Qt::FindDirectChildrenOnly)) {
        target->removeEventFilter(old);
        delete old;
    }
    if (!accept)
        return;
    target->setAcceptDrops(true);
    target->installEventFilter(new FileDropFilter(dialog, target));
}

}  // namespace

void AcceptFileDrops(HWND window, bool accept)
{
    if (!window || !window->widget)
        return;
    Watch(window->widget, window, accept);
    for (const auto& control : window->controls)
        Watch(control->widget, window, accept);
}

}  // namespace afx::detail
