// Windows: the platform's default handling of messages, and the window
// operations of CWnd.

#include "platform/afx/Wnd.h"

#include "platform/afx/detail/FileDropTarget.h"
#include "platform/afx/detail/MessageRouting.h"
#include "platform/afx/detail/QtText.h"
#include "platform/afx/detail/UiThread.h"
#include "platform/afx/detail/WindowText.h"

#include <QApplication>
#include <QPainter>

using namespace afx::detail;

// A device context is a painter that stays open on one widget for as long as this record lives.
struct HDC__ {
    explicit HDC__(QWidget* widget) : painter(widget) {}
    QPainter painter;
};

CScrollBar* AfxScrollBarFromParam(LPARAM lParam)
{
    // The checked cast gives null when lParam is 0 or the attached object is of another class.
    return dynamic_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)));
}

int GetSystemMetrics(int nIndex)
{
    // Icons are 32 pixels square here, and DrawIcon draws by the same number; other metrics give
    // 0.
    switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON: return 32;
    default: return 0;
    }
}

// ---- Windows ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() = default;

CWnd* CWnd::FromHandle(HWND hWnd)
{
    // A window without an attached object gives null; no temporary object is made for it.
    return hWnd ? hWnd->wnd : nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

void CWnd::SetWindowText(LPCWSTR text)
{
    if (m_hWnd)
        OnUiThread([&] { SetText(m_hWnd, CString(text)); });
}

void CWnd::SetAccessibleName(LPCWSTR name)
{
    if (m_hWnd && m_hWnd->widget)
        OnUiThread([&] { m_hWnd->widget->setAccessibleName(ToQString(CString(name))); });
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    if (m_hWnd)
        OnUiThread([&] { AcceptFileDrops(m_hWnd, bAccept != FALSE); });
}

void CWnd::SetAccessibleDescription(LPCWSTR description)
{
    if (m_hWnd && m_hWnd->widget)
        OnUiThread([&] { m_hWnd->widget->setAccessibleDescription(ToQString(CString(description))); });
}

void CWnd::GetWindowText(CString& text) const
{
    text = m_hWnd ? OnUiThread([&] { return GetText(m_hWnd); }) : CString();
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_hWnd)
        return FALSE;
    return OnUiThread([&]() -> BOOL {
        QWidget* w = m_hWnd->widget;
        if (!w)
            return FALSE;
        // The result is the state before the call: disabling a window twice gives FALSE, then
        // TRUE. Qt also counts a control as disabled while its parent is, so the result can be
        // TRUE for a control that was not disabled itself.
        const BOOL wasDisabled = !w->isEnabled();
        w->setEnabled(enable);
        return wasDisabled;
    });
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_hWnd)
        return FALSE;
    return OnUiThread([&]() -> BOOL {
        QWidget* w = m_hWnd->widget;
        if (!w)
            return FALSE;
        // Read before the change, as the result tells the earlier state. A control in a dialog
        // that is not shown yet counts as hidden.
        const BOOL wasVisible = w->isVisible();
        switch (nCmdShow) {
        case SW_HIDE: w->hide(); break;
        case SW_MINIMIZE: w->showMinimized(); break;
        case SW_RESTORE: w->showNormal(); break;
        default: w->show(); break;
        }
        return wasVisible;
    });
}

BOOL CWnd::IsIconic() const
{
    return m_hWnd && OnUiThread([&] { return m_hWnd->widget && m_hWnd->widget->isMinimized(); });
}

CWnd* CWnd::SetFocus()
{
    if (m_hWnd)
        OnUiThread([&] {
            if (m_hWnd->widget)
                m_hWnd->widget->setFocus(Qt::OtherFocusReason);
        });
    return nullptr;
}

// The rectangle is emptied first, so a missing window or widget leaves zeros. The origin is the
// widget's own corner: a widget of 300 by 200 gives {0, 0, 300, 200}.
void CWnd::GetClientRect(RECT* rect) const
{
    *rect = {};
    if (m_hWnd)
        OnUiThread([&] {
            if (m_hWnd->widget)
                *rect = RECT{0, 0, m_hWnd->widget->width(), m_hWnd->widget->height()};
        });
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    // Sent as a message so that a handler in the window's class can see it; by default
    // DefWindowProc stores the icon and returns the previous one.
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    if (!m_hWnd)
        return nullptr;
    return bBigIcon ? m_hWnd->bigIcon : m_hWnd->smallIcon;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An unknown ID gives a null handle, for which SendMessageW returns 0.
    return SendMessageW(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert)
{
    if (!m_hWnd || !m_hWnd->systemMenu)
        return nullptr;
    if (bRevert)
        return nullptr;
    // The window's record keeps ownership of the menu; the caller must not delete the pointer or
    // keep it longer than the window.
    return m_hWnd->systemMenu.get();
}

void CWnd::DoDataExchange(CDataExchange*) {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A handler may send this window another message before it returns, so the outer message is
    // put aside and restored. If a WM_CLOSE handler sends WM_COMMAND and then calls Default(),
    // Default() must pass on WM_CLOSE again, not the command.
    const CurrentMessage outer = m_currentMessage;
    m_currentMessage = {message, wParam, lParam};
    LRESULT result = 0;
    bool handled = false;
    // Commands are routed by control ID and notification code, so they go through OnCommand
    // instead of the search by message number. An entry that is found counts as handled even if it
    // returns 0.
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
    } else if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0)) {
        result = entry->pfn(this, wParam, lParam);
        handled = true;
    }
    if (!handled)
        result = DefWindowProc(message, wParam, lParam);
    m_currentMessage = outer;
    return result;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // The low word is the ID and the high word the notification: MAKEWPARAM(IDCANCEL, BN_CLICKED)
    // arrives as OnCmdMsg(IDCANCEL, BN_CLICKED).
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

LRESULT CWnd::Default()
{
    // Uses the parameters the message came with, so changes a handler made to its own arguments
    // have no effect here.
    return DefWindowProc(m_currentMessage.message, m_currentMessage.wParam, m_currentMessage.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    // A control's procedure takes over completely; the cases below serve windows without one, such
    // as dialogs.
    if (m_hWnd->controlProc)
        return m_hWnd->controlProc(m_hWnd, message, wParam, lParam);

    switch (message) {
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits of a system command for itself, so they are masked off
        // before comparing: 0xF063 becomes 0xF060, which is SC_CLOSE.
        switch (wParam & 0xFFF0) {
        // Sent instead of closing directly, so that the window's own WM_CLOSE handler gets its
        // say.
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MINIMIZE: ShowWindow(SW_MINIMIZE); break;
        default: break;
        }
        return 0;
    case WM_CLOSE: {
        // A dialog closes as if its cancel button had been pressed, unless that
        // button is there and disabled.
        HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
        if (!cancel || (cancel->widget && cancel->widget->isEnabled()))
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SETICON: {
        // A reference, so that the assignment below updates the chosen slot after its old value is
        // saved for the caller.
        HICON& slot = wParam == ICON_BIG ? m_hWnd->bigIcon : m_hWnd->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        // The widget has one icon for both sizes, so whichever was set last shows. A null icon
        // empties the slot but leaves the widget's icon as it is.
        if (m_hWnd->widget && slot)
            m_hWnd->widget->setWindowIcon(slot->icon);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETTEXT:
        SetText(m_hWnd, CString(reinterpret_cast<const WCHAR*>(lParam)));
        return TRUE;
    default:
        return 0;
    }
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CWnd::OnPaint()
{
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    if (!m_hWnd)
        return 0;
    return OnUiThread([&]() -> UINT_PTR {
        QWidget* w = m_hWnd->widget;
        if (!w)
            return 0;
        // The reference creates a null entry for a new ID. A known ID reuses its timer, and
        // start() restarts it with the new interval, so an ID does not tick twice.
        QTimer*& timer = m_hWnd->timers[nIDEvent];
        if (!timer) {
            timer = new QTimer(w);
            HWND hWnd = m_hWnd;
            // The widget is both parent of the timer and context of the connection, so ticks end
            // when it is destroyed. The handle is captured instead of the object, and Dispatch
            // looks up the attached object at each tick.
            QObject::connect(timer, &QTimer::timeout, w, [hWnd, nIDEvent] { Dispatch(hWnd, WM_TIMER, nIDEvent, 0); });
        }
        timer->start(static_cast<int>(nElapse));
        return nIDEvent;
    });
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    if (!m_hWnd)
        return FALSE;
    return OnUiThread([&]() -> BOOL {
        const auto it = m_hWnd->timers.find(nIDEvent);
        if (it == m_hWnd->timers.end())
            return FALSE;
        // Deleting the timer also takes it off the widget's list of children, so the widget will
        // not delete it again. The entry must go too, or a later SetTimer with this ID would start
        // a deleted timer.
        delete it->second;
        m_hWnd->timers.erase(it);
        return TRUE;
    });
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

void CWnd::OnDestroy()
{
    Default();
}

HCURSOR CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(Default());
}

// ---- Menus and drawing ------------------------------------------------------

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem)
{
    m_items.push_back({nFlags, nIDNewItem, CString(lpszNewItem)});
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    if (!m_hDC || !hIcon)
        return FALSE;
    // Uses the size GetSystemMetrics reports, so a caller that centres by it agrees with the
    // drawing: in a width of 200, x is (200 - 32) / 2 = 84.
    const int size = GetSystemMetrics(SM_CXICON);
    m_hDC->painter.drawPixmap(x, y, hIcon->icon.pixmap(size, size));
    return TRUE;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    if (pWnd && pWnd->m_hWnd && pWnd->m_hWnd->widget)
        m_hDC = new HDC__(pWnd->m_hWnd->widget);
}

CPaintDC::~CPaintDC()
{
    // Closes the painter. Qt wants this done before the widget's paint event returns, so the
    // object belongs on the paint handler's stack.
    delete m_hDC;
}
