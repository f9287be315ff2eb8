#pragma once
// Drop-down lists that screen readers name after their label. Qt's own
// accessible combo box, on Linux, gives its current value as its name, so a
// list of voices would be read as "中文（普通话）" with nothing to say what it
// chooses. This one gives the name the dialog set (its label or frame title),
// the current item as its value, and the list as its child.

namespace afx::detail {

// Makes drop-down lists use this interface; once, when the platform starts.
void InstallAccessibleComboBoxes();

}  // namespace afx::detail
