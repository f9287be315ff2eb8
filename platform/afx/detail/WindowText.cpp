#include "platform/afx/detail/WindowText.h"

#include "platform/afx/EditControlText.h"
#include "platform/afx/detail/EditorText.h"

#include "platform/afx/detail/QtText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <numeric>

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

std::vector<std::size_t> EditControlPositions(std::u16string_view given, std::vector<std::size_t> positions)
{
    // The units of the line break that starts at given[k], none when none
    // does. SetText drops the CR of each CR LF, and the text widget then
    // starts a new line at a CR LF (the CR of a CR CR LF and its LF), at a
    // CR or an LF alone, at a line or paragraph separator and at its own
    // frame marks.
    auto lineBreakAt = [&](std::size_t k) -> std::size_t {
        const auto unit = [&](std::size_t j) { return j < given.size() ? given[j] : u'\0'; };
        switch (given[k]) {
        case u'\r':
            if (unit(k + 1) == u'\r' && unit(k + 2) == u'\n')
                return 3;
            return unit(k + 1) == u'\n' ? 2 : 1;
        case u'\n':
        case u'\u2028':
        case u'\u2029':
        case u'\uFDD0':
        case u'\uFDD1': return 1;
        default: return 0;
        }
    };
    // One walk through the text, the positions taken in ascending order;
    // GetText gives each line break back as CR LF.
    std::vector<std::size_t> order(positions.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
    std::size_t at = 0, back = 0;
    for (const std::size_t k : order) {
        while (at < positions[k] && at < given.size()) {
            const std::size_t length = lineBreakAt(at);
            if (length == 0) {
                ++at;
                ++back;
                continue;
            }
            if (at + length > positions[k])
                break;  // inside this line break: at its start
            at += length;
            back += 2;
        }
        positions[k] = back + (at == given.size() ? positions[k] - at : 0);
    }
    return positions;
}
