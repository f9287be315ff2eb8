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

// Replaces the editor's text; the text then counts as unchanged by the user.
void SetEditorText(QPlainTextEdit* editor, const QString& text);

// The edit control's modification flag: set by any change the user makes
// (typing, pasting, undo and redo alike), cleared when the program sets the
// text or clears the flag. TrackUserChanges starts it for a new editor.
void TrackUserChanges(QPlainTextEdit* editor);
bool ChangedByUser(const QPlainTextEdit* editor);
void SetChangedByUser(QPlainTextEdit* editor, bool changed);

}  // namespace afx::detail
