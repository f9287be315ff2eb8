#pragma once
// While the program is busy on the user-interface thread's behalf (a novel
// read, or put into the editor), its windows take no input and show the wait
// cursor; afterwards they take input again and the focus is where it was.

#include "platform/afx/detail/KeptFocus.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace afx::detail {

class BusyWindows {
public:
    // Disables every visible window that is enabled and shows the wait cursor.
    BusyWindows();
    // Enables them again, ends the wait cursor and gives the focus back.
    ~BusyWindows();
    BusyWindows(const BusyWindows&) = delete;
    BusyWindows& operator=(const BusyWindows&) = delete;

private:
    KeptFocus m_focus;  // taken before a disabled window drops it
    std::vector<QPointer<QWidget>> m_disabled;
};

}  // namespace afx::detail
