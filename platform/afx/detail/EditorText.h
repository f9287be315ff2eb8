#pragma once
// Putting a text of any length into a multi-line edit control without
// stilling the window: a long text goes in a piece at a time, and the event
// loop is served between pieces (painting and timers, not the user's input),
// so the window keeps answering. The call returns once the whole text is in;
// until then the window takes no input and shows the wait cursor, so nothing
// can act on part of the text.

#include <QString>

class QPlainTextEdit;

namespace afx::detail {

void SetEditorText(QPlainTextEdit* editor, const QString& text);

}  // namespace afx::detail
