#include "platform/afx/detail/EditorText.h"

#include "platform/afx/detail/BusyWindows.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace afx::detail {

namespace {

// About 10 ms of the editor's work on this kind of machine; a novel is some
// forty pieces.
constexpr qsizetype kPiece = 16384;

// A piece ends just after the first line break at or beyond `from`, or at the
// text's end. Lines that come whole are laid out once; text added to the end
// of a line would have the editor lay out the whole line again, and again
// for each piece. So a line longer than a piece goes in at once.
qsizetype PieceEnd(const QString& text, qsizetype from)
{
    if (from >= text.size())
        return text.size();
    const qsizetype lineEnd = text.indexOf(u'\n', from);
    return lineEnd < 0 ? text.size() : lineEnd + 1;
}

constexpr char kChangedByUser[] = "tembrixChangedByUser";

}  // namespace

void TrackUserChanges(QPlainTextEdit* editor)
{
    SetChangedByUser(editor, false);
    QObject::connect(editor->document(), &QTextDocument::contentsChanged, editor,
                     [editor] { SetChangedByUser(editor, true); });
}

bool ChangedByUser(const QPlainTextEdit* editor)
{
    return editor->property(kChangedByUser).toBool();
}

void SetChangedByUser(QPlainTextEdit* editor, bool changed)
{
    editor->setProperty(kChangedByUser, changed);
}

void SetEditorText(QPlainTextEdit* editor, const QString& text)
{
    if (text.size() <= 2 * kPiece) {
        editor->setPlainText(text);
        SetChangedByUser(editor, false);
        return;
    }
    QPointer<QPlainTextEdit> guard(editor);
    const BusyWindows busy;

    editor->setPlainText(text.left(PieceEnd(text, kPiece)));
    QTextDocument* document = editor->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    for (qsizetype at = PieceEnd(text, kPiece); at < text.size() && guard;) {
        const qsizetype end = PieceEnd(text, at + kPiece);
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text.mid(at, end - at));
        at = end;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (guard) {
        document->setUndoRedoEnabled(undo);
        document->setModified(false);
        editor->moveCursor(QTextCursor::Start);
        SetChangedByUser(editor, false);
    }
}

}  // namespace afx::detail
