#include "platform/afx/detail/WindowText.h"

#include "platform/afx/detail/EditorText.h"

#include "platform/afx/detail/QtText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace afx::detail {

CString GetText(HWND hWnd)
{
    QWidget* w = hWnd->widget;
    if (!w)
        return {};
    switch (hWnd->kind) {
    case WindowKind::Dialog: return FromQString(w->windowTitle());
    case WindowKind::PushButton:
    case WindowKind::CheckBox: return FromQString(static_cast<QAbstractButton*>(w)->text());
    case WindowKind::GroupBox: return FromQString(static_cast<QGroupBox*>(w)->title());
    case WindowKind::LineEdit: return FromQString(static_cast<QLineEdit*>(w)->text());
    case WindowKind::TextEdit: {
        // An edit control separates its lines with CR LF.
        QString text = static_cast<QPlainTextEdit*>(w)->toPlainText();
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return FromQString(text);
    }
    case WindowKind::ComboBox: return FromQString(static_cast<QComboBox*>(w)->currentText());
    case WindowKind::StaticText: return FromQString(static_cast<QLabel*>(w)->text());
    default: return {};
    }
}

void SetText(HWND hWnd, const CString& text)
{
    QWidget* w = hWnd->widget;
    if (!w)
        return;
    QString value = ToQString(text);
    switch (hWnd->kind) {
    case WindowKind::Dialog: w->setWindowTitle(value); break;
    case WindowKind::PushButton:
    case WindowKind::CheckBox: static_cast<QAbstractButton*>(w)->setText(value); break;
    case WindowKind::GroupBox: static_cast<QGroupBox*>(w)->setTitle(value); break;
    case WindowKind::LineEdit: static_cast<QLineEdit*>(w)->setText(value); break;
    case WindowKind::TextEdit:
        // The text widget starts a new line at a CR and again at an LF; a CR LF
        // pair is one line break.
        value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        SetEditorText(static_cast<QPlainTextEdit*>(w), value);
        break;
    case WindowKind::ComboBox:
        if (auto* combo = static_cast<QComboBox*>(w); combo->isEditable())
            combo->setEditText(value);
        break;
    case WindowKind::StaticText: static_cast<QLabel*>(w)->setText(value); break;
    default: break;
    }
}

}  // namespace afx::detail
