#pragma once
// Command targets and windows. A CWnd stands for one window: a dialog or one of
// its controls. Every operation that touches a window may be called from any
// thread; it is carried out on the user-interface thread, and the caller waits
// for it, as a cross-thread SendMessage does on Windows.

#include "platform/base/WinTypes.h"
#include "platform/afxcore/CString.h"
#include "platform/afx/MessageMap.h"
#include "platform/afxcore/WinUser.h"

#include <memory>
#include <vector>

struct HWND__;
using HWND = HWND__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HDC__;
using HDC = HDC__*;

class CDataExchange;
class CMenu;

class CObject {
public:
    virtual ~CObject() = default;
};

class CCmdTarget : public CObject {
public:
    // Routes a command (control id and notification) through the message maps;
    // TRUE when a handler took it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);

    // The wait cursor, shown over every window of the program until ended.
    void BeginWaitCursor();
    void EndWaitCursor();

    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CRect : public RECT {
public:
    CRect() = default;
    CRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    operator RECT*() { return this; }
};

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hWnd);

    CWnd* GetDlgItem(int nID) const;

    void SetWindowText(LPCWSTR text);
    void GetWindowText(CString& text) const;
    // What screen readers say of the window: its name (a control without a
    // text of its own is otherwise named after its label or frame) and a
    // description for what the name alone does not say.
    void SetAccessibleName(LPCWSTR name);
    // Files dropped on the window or its controls arrive as WM_DROPFILES.
    void DragAcceptFiles(BOOL bAccept = TRUE);
    void SetAccessibleDescription(LPCWSTR description);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL ShowWindow(int nCmdShow);
    BOOL IsIconic() const;
    CWnd* SetFocus();
    void GetClientRect(RECT* rect) const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queues the message for the user-interface thread and returns at once;
    // a message for a window that is gone by then is dropped.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // A timer that sends WM_TIMER with its id every nElapse milliseconds
    // until KillTimer or the window's end.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Moves data between the controls and the members DoDataExchange binds
    // them to; FALSE when a value typed in a control could not be read.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // The window's system menu, which this platform shows as the dialog's
    // context menu; nullptr for a window without one.
    CMenu* GetSystemMenu(BOOL bRevert);

    // Message handling: WindowProc looks the message up in the message maps
    // and otherwise gives it the platform's default treatment.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);

    // The platform's own treatment of the message being handled.
    LRESULT Default();

    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnPaint();
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);

    DECLARE_MESSAGE_MAP()

private:
    friend struct HWND__;
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_currentMessage{};
};

// A trackbar or scroll bar control, as message handlers receive it.
class CScrollBar : public CWnd {};

LRESULT SendMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND hDlg, int nID);
int GetSystemMetrics(int nIndex);

// A menu as the system menu of a dialog: text items with command ids and
// separators, shown in the order they were appended.
class CMenu {
public:
    struct Item {
        UINT flags;
        UINT_PTR id;
        CString text;
    };

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr);
    const std::vector<Item>& Items() const { return m_items; }

private:
    std::vector<Item> m_items;
};

// Drawing into a window while it handles WM_PAINT.
class CDC {
public:
    virtual ~CDC() = default;
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);

protected:
    HDC m_hDC = nullptr;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

private:
    CWnd* m_pWnd;
};
