// Command targets: message maps and the wait cursor.

#include "platform/afx/Wnd.h"

#include "platform/afx/detail/UiThread.h"

#include <QApplication>

using namespace afx::detail;

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    // The null base getter marks this map as the root, where FindMessageEntry stops climbing.
    static const AFX_MSGMAP messageMap = {nullptr, entries};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    // The search starts at the most derived class, so its entry wins over a base class's for the
    // same message. Each table ends at the entry whose pfn is null.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            if (entry->nMessage != message)
                continue;
            // Only commands are told apart by code and id range; other messages match on their
            // number alone.
            if (message != WM_COMMAND || (entry->nCode == code && id >= entry->nID && id <= entry->nLastID))
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode)
{
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
    if (!entry)
        return FALSE;
    entry->pfn(this, 0, 0);
    return TRUE;
}

void CCmdTarget::BeginWaitCursor()
{
    OnUiThread([] { QApplication::setOverrideCursor(Qt::WaitCursor); });
}

void CCmdTarget::EndWaitCursor()
{
    // Qt stacks override cursors, so each BeginWaitCursor needs its own EndWaitCursor.
    OnUiThread([] { QApplication::restoreOverrideCursor(); });
}

