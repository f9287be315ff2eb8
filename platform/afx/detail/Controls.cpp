// Controls of dialog templates, made of Qt widgets, and the messages they take.

#include "platform/afx/detail/Controls.h"

#include "platform/afx/detail/DialogUnits.h"
#include "platform/afx/detail/EditorText.h"
#include "platform/afx/detail/MessageRouting.h"
#include "platform/afx/detail/QtText.h"
#include "platform/afx/detail/WindowText.h"

#include <QCheckBox>
#include <QCollator>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace afx::detail {

namespace {

// A combo box whose drop-down list is wide enough for its longest item, as a
// list of voice names needs; the box itself keeps the template's width.
class ComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

    // Measures the items each time the list opens, so items added since the last time are counted.
    // The list is never set narrower than the box: with a box 120 pixels wide and a longest text
    // of 200, the minimum becomes 240.
    void showPopup() override
    {
        int widest = width();
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)) + 40);
        view()->setMinimumWidth(widest);
        QComboBox::showPopup();
    }
};

}  // namespace

namespace {

// Packs the control's id into the low word and the notification code into the high word, with the
// control's handle in lParam. Id 1001 with code 1 gives 0x000103E9. A control without a dialog
// notifies nobody.
void NotifyParent(HWND control, WORD code)
{
    if (control->dialog)
        Dispatch(control->dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->id), code),
                 reinterpret_cast<LPARAM>(control));
}

// Translates the slider action that led to a change into the code a WM_HSCROLL handler expects.
// Adding a step counts as down and subtracting as up; an action not listed, such as SliderMove, is
// reported as tracking.
UINT TrackbarCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return TB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return TB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return TB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return TB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return TB_TOP;
    case QAbstractSlider::SliderToMaximum: return TB_BOTTOM;
    default: return TB_THUMBTRACK;
    }
}

// Sorted lists order their items as the user's language sorts text, ignoring case.
int CompareItemText(const QString& a, const QString& b)
{
    // Built on first use from the default locale of that moment and then shared by all lists, so a
    // later change of locale does not alter the sorting.
    static const QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

// Creates the widget and reports its kind. ControlProc and CreateControl cast the widget by that
// kind alone, so the two must be changed together. The parent owns the widget through Qt's object
// tree.
QWidget* MakeWidget(const DialogControlTemplate& control, WindowKind& kind, QWidget* parent)
{
    const QString text = control.text ? ToQString(CString(control.text)) : QString();
    switch (control.cls) {
    case ControlClass::Button:
        switch (control.style & BS_TYPEMASK) {
        case BS_GROUPBOX: {
            kind = WindowKind::GroupBox;
            auto* box = new QGroupBox(text, parent);
            // As on Windows, the frame's top line runs through the middle of its title.
            box->setStyleSheet(QStringLiteral(
                "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 0.6em; }"
                "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px;"
                " padding: 0 2px; }"));
            // A group box is a frame drawn behind its neighbours, not a container:
            // it must not take the clicks meant for the controls it frames.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            return box;
        }
        case BS_AUTOCHECKBOX:
            kind = WindowKind::CheckBox;
            return new QCheckBox(text, parent);
        default: {
            kind = WindowKind::PushButton;
            auto* button = new QPushButton(text, parent);
            // The dialog decides what Enter does (see the dialog's key handling).
            button->setAutoDefault(false);
            return button;
        }
        }
    case ControlClass::Edit:
        if (control.style & ES_MULTILINE) {
            kind = WindowKind::TextEdit;
            auto* edit = new QPlainTextEdit(parent);
            edit->setReadOnly(control.style & ES_READONLY);
            // Tab moves on to the next control instead of typing a tab character, which would trap
            // keyboard users in the box.
            edit->setTabChangesFocus(true);
            // Either horizontal scrolling style means long lines stay whole; without them the text
            // wraps at the widget's width.
            if (control.style & (ES_AUTOHSCROLL | WS_HSCROLL))
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            edit->setVerticalScrollBarPolicy((control.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy((control.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            TrackUserChanges(edit);
            return edit;
        } else {
            kind = WindowKind::LineEdit;
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(control.style & ES_READONLY);
            return edit;
        }
    case ControlClass::ComboBox: {
        kind = WindowKind::ComboBox;
        auto* combo = new ComboBox(parent);
        // The two lowest bits form a number, not separate flags: a drop-down list is 3 and
        // CBS_DROPDOWN is 2. Testing for the bit alone would make the plain list editable as well.
        combo->setEditable((control.style & 0x3) == CBS_DROPDOWN);
        // Enter in an editable box must not add the typed text as an item, since that would shift
        // the indexes the program works with.
        combo->setInsertPolicy(QComboBox::NoInsert);
        return combo;
    }
    case ControlClass::Trackbar: {
        kind = WindowKind::Trackbar;
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setTickPosition((control.style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
        // Holds until the program sends TBM_SETRANGE.
        slider->setRange(0, 100);
        return slider;
    }
    case ControlClass::Static:
        if ((control.style & SS_TYPEMASK) == SS_ICON) {
            // The label starts empty; CreateControl gives it its picture and size.
            kind = WindowKind::StaticIcon;
            return new QLabel(parent);
        }
        kind = WindowKind::StaticText;
        auto* label = new QLabel(text, parent);
        // QLabel otherwise guesses the format, and text that looks like markup would be rendered
        // instead of shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    return nullptr;
}

// Answers the messages sent to a control. The text messages are common to every kind and come
// first; the rest depend on the kind, and a message that the kind does not know returns 0.
// Pointers and numbers arrive packed in wParam and lParam, as in the Windows API.
LRESULT ControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* w = hWnd->widget;
    if (!w)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        SetText(hWnd, CString(reinterpret_cast<const WCHAR*>(lParam)));
        return TRUE;
    case WM_GETTEXTLENGTH:
        return GetText(hWnd).GetLength();
    default:
        break;
    }

    switch (hWnd->kind) {
    case WindowKind::CheckBox: {
        auto* box = static_cast<QCheckBox*>(w);
        if (message == BM_GETCHECK)
            return box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        if (message == BM_SETCHECK) {
            // Any state other than BST_CHECKED clears the box. The change sends no BN_CLICKED,
            // because CreateControl listens to clicked, which setChecked does not emit.
            box->setChecked(wParam == BST_CHECKED);
            return 0;
        }
        break;
    }
    case WindowKind::LineEdit:
        if (message == EM_SETSEL) {
            auto* edit = static_cast<QLineEdit*>(w);
            const int start = static_cast<int>(wParam);
            const int end = static_cast<int>(lParam);
            // The pair 0 and -1 selects everything and a start of -1 removes the selection.
            // Otherwise the end is exclusive while Qt wants a length: 2 and 5 select three
            // characters from position 2.
            if (start == 0 && end == -1)
                edit->selectAll();
            else if (start == -1)
                edit->deselect();
            else
                edit->setSelection(start, end - start);
            return 0;
        }
        if (message == EM_GETMODIFY)
            return static_cast<QLineEdit*>(w)->isModified();
        if (message == EM_SETMODIFY) {
            static_cast<QLineEdit*>(w)->setModified(wParam != 0);
            return 0;
        }
        break;
    case WindowKind::TextEdit: {
        auto* edit = static_cast<QPlainTextEdit*>(w);
        if (message == EM_SETSEL) {
            if (static_cast<int>(wParam) == 0 && static_cast<int>(lParam) == -1)
                edit->selectAll();
            return 0;
        }
        if (message == EM_LINESCROLL) {
            // The vertical scroll bar of a plain-text widget counts lines.
            QScrollBar* bar = edit->verticalScrollBar();
            // A negative count scrolls up, and the bar itself keeps the value within its range.
            bar->setValue(bar->value() + static_cast<int>(lParam));
            return TRUE;
        }
        if (message == EM_GETMODIFY)
            return ChangedByUser(edit);
        if (message == EM_SETMODIFY) {
            SetChangedByUser(edit, wParam != 0);
            return 0;
        }
        break;
    }
    case WindowKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(w);
        const QSignalBlocker quiet(combo);  // changes made by messages are not notified
        switch (message) {
        case CB_ADDSTRING: {
            const QString text = ToQString(CString(reinterpret_cast<const WCHAR*>(lParam)));
            int index = combo->count();
            // A sorted list puts the new item before the first one that sorts after it, so equal
            // texts keep their order of arrival. Adding B to A and C stops at C and returns 1.
            // Later insertions can move the item, so a returned index holds only until the next
            // one.
            if (hWnd->style & CBS_SORT) {
                index = 0;
                while (index < combo->count() && CompareItemText(combo->itemText(index), text) <= 0)
                    ++index;
            }
            // Qt makes the first item put into an empty box current, which would replace text
            // already typed in an editable one; it is therefore saved and put back.
            const QString editText = combo->currentText();
            combo->insertItem(index, text);
            if (combo->isEditable())
                combo->setEditText(editText);
            return index;
        }
        case CB_GETCOUNT: return combo->count();
        case CB_GETCURSEL: return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
        case CB_SETCURSEL: {
            const int index = static_cast<int>(wParam);
            // An index out of range, -1 included, clears the selection and returns CB_ERR, even
            // when clearing was what the caller wanted.
            if (index < 0 || index >= combo->count()) {
                combo->setCurrentIndex(-1);
                return CB_ERR;
            }
            combo->setCurrentIndex(index);
            return index;
        }
        case CB_GETITEMDATA: {
            const int index = static_cast<int>(wParam);
            if (index < 0 || index >= combo->count())
                return CB_ERR;
            // An item that was never given data yields 0.
            return static_cast<LRESULT>(combo->itemData(index).toULongLong());
        }
        case CB_SETITEMDATA: {
            const int index = static_cast<int>(wParam);
            if (index < 0 || index >= combo->count())
                return CB_ERR;
            combo->setItemData(index, QVariant::fromValue(static_cast<qulonglong>(lParam)));
            return TRUE;
        }
        case CB_GETLBTEXTLEN: {
            const int index = static_cast<int>(wParam);
            // Counts UTF-16 units without a terminator, so a buffer for the text needs one more.
            return index < 0 || index >= combo->count() ? CB_ERR : combo->itemText(index).size();
        }
        default: break;
        }
        break;
    }
    case WindowKind::Trackbar: {
        auto* slider = static_cast<QSlider*>(w);
        const QSignalBlocker quiet(slider);  // a position set by a message is not notified
        switch (message) {
        case TBM_GETPOS: return slider->value();
        // Qt clamps the position to the current range, so the range has to be set first: 150 sent
        // while the range is still 0 to 100 ends as 100.
        case TBM_SETPOS: slider->setValue(static_cast<int>(lParam)); return 0;
        case TBM_SETRANGE:
            // The minimum is in the low word and the maximum in the high word. The casts to short
            // keep negative limits: 0x0064FFF6 means -10 to 100.
            slider->setRange(static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                             static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam))));
            return 0;
        case TBM_GETRANGEMIN: return slider->minimum();
        case TBM_GETRANGEMAX: return slider->maximum();
        case TBM_SETPAGESIZE: {
            const int previous = slider->pageStep();
            slider->setPageStep(static_cast<int>(lParam));
            return previous;
        }
        case TBM_GETPAGESIZE: return slider->pageStep();
        default: break;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

}  // namespace

// Builds the record and the widget for one template entry, ties them together and connects the
// widget's signals to the dialog's messages. The signal handlers keep the record's raw address,
// which survives moving the unique_ptr, but the record must live as long as the widget can still
// emit.
std::unique_ptr<HWND__> CreateControl(const DialogControlTemplate& control, HWND dialog, QWidget* parent,
                                      const QFont& font, int baseUnitX, int baseUnitY)
{
    auto record = std::make_unique<HWND__>();
    record->id = control.id;
    record->style = control.style;
    record->dialog = dialog;
    QWidget* widget = MakeWidget(control, record->kind, parent);
    widget->setFont(font);
    record->widget = widget;
    // A trackbar's window object is a CScrollBar because OnHScroll handlers receive the control as
    // that type.
    record->ownedWnd = record->kind == WindowKind::Trackbar ? std::make_unique<CScrollBar>() : std::make_unique<CWnd>();
    record->ownedWnd->m_hWnd = record.get();
    record->wnd = record->ownedWnd.get();
    record->controlProc = ControlProc;

    // Template units are quarters of the horizontal base unit and eighths of the vertical one.
    // With base units of 8 and 16, a control of 50 by 14 becomes 100 by 28 pixels.
    QRect rect(MulDiv(control.x, baseUnitX, 4), MulDiv(control.y, baseUnitY, 8), MulDiv(control.cx, baseUnitX, 4),
               MulDiv(control.cy, baseUnitY, 8));
    HWND hWnd = record.get();
    switch (record->kind) {
    case WindowKind::PushButton:
    case WindowKind::CheckBox:
        QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, widget,
                         [hWnd] { NotifyParent(hWnd, BN_CLICKED); });
        break;
    case WindowKind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(widget);
        // The activated signal comes only from a choice by the user, also when the same item is
        // picked again.
        QObject::connect(combo, &QComboBox::activated, widget, [hWnd] { NotifyParent(hWnd, CBN_SELCHANGE); });
        // The template's height includes the drop-down list; the closed box is as
        // tall as its font needs.
        rect.setHeight(combo->sizeHint().height());
        break;
    }
    case WindowKind::Trackbar: {
        auto* slider = static_cast<QSlider*>(widget);
        // Shared by the two handlers below. Qt emits actionTriggered before the valueChanged it
        // leads to, so the action noted here explains the change that follows.
        auto lastAction = std::make_shared<int>(QAbstractSlider::SliderMove);
        QObject::connect(slider, &QAbstractSlider::actionTriggered, widget, [lastAction](int action) { *lastAction = action; });
        QObject::connect(slider, &QAbstractSlider::valueChanged, widget, [hWnd, slider, lastAction](int value) {
            // While the thumb is held every change is tracking, whatever the last action was;
            // otherwise a page step forward, for example, arrives as TB_PAGEDOWN.
            const UINT code = slider->isSliderDown() ? TB_THUMBTRACK : TrackbarCode(*lastAction);
            if (hWnd->dialog)
                Dispatch(hWnd->dialog, WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(value)),
                         reinterpret_cast<LPARAM>(hWnd));
        });
        // Letting go of the thumb sends the final position and then the end of tracking. The
        // second message carries 0 in place of a position, so a handler should ask the control
        // instead.
        QObject::connect(slider, &QAbstractSlider::sliderReleased, widget, [hWnd, slider] {
            if (hWnd->dialog) {
                Dispatch(hWnd->dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(slider->value())),
                         reinterpret_cast<LPARAM>(hWnd));
                Dispatch(hWnd->dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(hWnd));
            }
        });
        // Keep the thumb usable when the template's height is less than the style needs.
        const int needed = slider->sizeHint().height();
        // Spreads the missing height over both sides so the slider stays centred on its place.
        // With 15 pixels given and 24 needed, the top moves up 4 and the bottom down 5.
        if (rect.height() < needed)
            rect.adjust(0, -(needed - rect.height()) / 2, 0, (needed - rect.height() + 1) / 2);
        break;
    }
    case WindowKind::StaticIcon: {
        // An icon static sizes itself to the icon, at the standard icon size.
        const int size = GetSystemMetrics(SM_CXICON);
        // When the icon is not found the label stays empty but still takes the standard size.
        if (const IconResource* icon = AfxFindIconResource(control.iconId))
            static_cast<QLabel*>(widget)->setPixmap(QIcon(QString::fromUtf8(icon->path)).pixmap(size, size));
        rect.setSize(QSize(size, size));
        break;
    }
    default:
        break;
    }
    // Applied only now, since several kinds have corrected the rectangle above.
    widget->setGeometry(rect);

    const bool focusable = record->kind != WindowKind::GroupBox && record->kind != WindowKind::StaticText &&
                           record->kind != WindowKind::StaticIcon;
    // With WS_TABSTOP a control takes the focus by Tab and by click, without it by click only;
    // frames, labels and icons never take it.
    widget->setFocusPolicy(!focusable ? Qt::NoFocus : (control.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    widget->setEnabled(!(control.style & WS_DISABLED));
    widget->setVisible(true);
    return record;
}

}  // namespace afx::detail

