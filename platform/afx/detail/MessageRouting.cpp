/*
 * Carries messages to their windows on the user-interface thread. A sent message runs there while
 * its caller waits for the result; a posted one is queued and checked against the locked set of
 * live windows when its turn comes. Both end in Dispatch, which picks the window's object or its
 * control procedure.
 */
#include "platform/afx/detail/MessageRouting.h"

#include "platform/afxcore/File.h"
#include "platform/afx/detail/UiThread.h"

#include <mutex>
#include <set>

namespace afx::detail {

LRESULT Dispatch(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return 0;
    try {
        // The object goes first. CWnd::DefWindowProc passes on to the control procedure what the
        // object leaves unhandled.
        if (hWnd->wnd)
            return hWnd->wnd->WindowProc(message, wParam, lParam);
        return hWnd->controlProc ? hWnd->controlProc(hWnd, message, wParam, lParam) : 0;
    } catch (const CException& e) {
        // A platform exception that leaves a handler is reported, and the
        // program goes on with its next message.
        e.ReportError();
        return 0;
    }
}

namespace {
// Held for the set operation alone and not while a handler runs, so a handler may register or
// unregister windows without a deadlock.
std::mutex g_liveLock;
std::set<HWND> g_liveWindows;
}  // namespace

void RegisterWindow(HWND hWnd)
{
    std::lock_guard lock(g_liveLock);
    g_liveWindows.insert(hWnd);
}

void UnregisterWindow(HWND hWnd)
{
    std::lock_guard lock(g_liveLock);
    g_liveWindows.erase(hWnd);
}

bool IsLiveWindow(HWND hWnd)
{
    std::lock_guard lock(g_liveLock);
    return g_liveWindows.count(hWnd) != 0;
}

}  // namespace afx::detail

using namespace afx::detail;

LRESULT SendMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return 0;
    return OnUiThread([=] { return Dispatch(hWnd, message, wParam, lParam); });
}

BOOL PostMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hWnd)
        return FALSE;
    // The window may be destroyed before the queue reaches this message, so the handle is followed
    // only once it is found in the set.
    PostToUiThread([=] {
        if (IsLiveWindow(hWnd))
            Dispatch(hWnd, message, wParam, lParam);
    });
    return TRUE;
}

HWND GetDlgItem(HWND hDlg, int nID)
{
    if (!hDlg)
        return nullptr;
    // If several controls share an ID, the first in the list is returned.
    for (const auto& control : hDlg->controls)
        if (control->id == nID)
            return control.get();
    return nullptr;
}

