// Modal dialogs from templates: creation, keyboard behaviour, the system menu,
// closing, and data exchange.

#include "platform/afx/Dialog.h"

#include "platform/afxcore/AfxRes.h"
#include "platform/afxcore/File.h"
#include "platform/afx/MessageBox.h"
#include "platform/afxcore/NumberText.h"
#include "platform/afx/detail/UiThread.h"
#include "platform/afx/detail/AccessibleNames.h"
#include "platform/afx/detail/Controls.h"
#include "platform/afx/detail/DialogUnits.h"
#include "platform/afx/detail/Fonts.h"
#include "platform/afx/detail/KeptFocus.h"
#include "platform/afx/detail/MessageRouting.h"
#include "platform/afx/detail/ModalOwner.h"
#include "platform/afx/detail/QtText.h"
#include "platform/afx/detail/WindowText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

using namespace afx::detail;

namespace {

// The dialog font. "MS Shell Dlg" names the system's dialog font, which for a
// Chinese interface is a CJK sans-serif face; point sizes are taken at 96 dots
// per inch, as dialog layouts are designed, and Qt scales for the screen.
QFont DialogFont(const DialogTemplate& dialog)
{
    // A template without a point size gets 9 points, which at 96 dots per inch is 9 * 96 / 72 = 12
    // pixels. Weights from 600 upwards become bold and lighter ones normal.
    QFont font;
    font.setFamilies(ChineseFontFamilies());
    font.setPixelSize(MulDiv(dialog.pointSize ? dialog.pointSize : 9, 96, 72));
    font.setWeight(dialog.weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(dialog.italic);
    return font;
}

// The Qt side of a running dialog. It turns keys, the close box, the context menu and painting
// into Windows messages for the record, and does not end the dialog itself: that happens when a
// handler calls EndDialog, which calls done(). The record is borrowed from DialogRuntime::Run and
// must outlive this window.
class DialogWindow final : public QDialog {
public:
    DialogWindow(HWND hWnd, QWidget* owner) : QDialog(owner), m_hWnd(hWnd) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only keys that the focused control did not take reach the dialog.
        const int key = event->key();
        if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            event->accept();
            HWND cancel = GetDlgItem(m_hWnd, IDCANCEL);
            // A disabled Cancel button blocks Escape, while a dialog with no Cancel control still
            // gets the IDCANCEL command, with a null control handle.
            if (!cancel || (cancel->widget && cancel->widget->isEnabled()))
                Dispatch(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return;
        }
        // The Enter key of the numeric keypad carries the keypad modifier, so that one is masked
        // out; Enter with Ctrl, Shift or Alt falls through.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            OnEnter();
            return;
        }
        // QDialog's own handler is skipped on purpose: it would reject the dialog on Escape and
        // click Qt's default button on Enter, bypassing the commands above.
        QWidget::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The close box sends the system command, as on Windows; whether and
        // when the dialog ends is then up to its handlers.
        event->ignore();
        Dispatch(m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The menu is rebuilt from the record at each request, so items that the program changed
        // since the last time show up. Dialogs without WS_SYSMENU have no system menu.
        if (!m_hWnd->systemMenu)
            return;
        QMenu menu(this);
        for (const CMenu::Item& item : m_hWnd->systemMenu->Items()) {
            if (item.flags & MF_SEPARATOR) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(ToQString(item.text));
            action->setData(QVariant::fromValue(static_cast<qulonglong>(item.id)));
            action->setEnabled(!(item.flags & MF_GRAYED));
        }
        // The id stored with the action comes back as the command of WM_SYSCOMMAND; a menu closed
        // without a choice gives null and sends nothing.
        if (QAction* chosen = menu.exec(event->globalPos()))
            Dispatch(m_hWnd, WM_SYSCOMMAND, static_cast<WPARAM>(chosen->data().toULongLong()), 0);
    }

    // WM_PAINT is sent from within Qt's paint event, the time at which a QPainter may be opened on
    // the widget.
    void paintEvent(QPaintEvent*) override { Dispatch(m_hWnd, WM_PAINT, 0, 0); }

private:
    // Enter: a focused push button is pressed; a multi-line edit that wants
    // Enter keeps it; otherwise the dialog's default button is pressed if it is
    // enabled (IDOK when the template marks none).
    void OnEnter()
    {
        HWND focused = ControlOf(focusWidget());
        if (focused && focused->kind == WindowKind::TextEdit && (focused->style & ES_WANTRETURN))
            return;
        if (focused && focused->kind == WindowKind::PushButton) {
            // A focused button that is disabled swallows Enter; the default button is not tried in
            // its place.
            if (focused->widget->isEnabled())
                static_cast<QPushButton*>(focused->widget.data())->click();
            return;
        }
        HWND button = GetDlgItem(m_hWnd, m_hWnd->defaultId);
        // A default button that exists but is disabled only beeps. When no control has the default
        // id, the command still goes out with a null handle, so Enter works in a dialog without
        // such a button.
        if (button && button->widget && !button->widget->isEnabled()) {
            QApplication::beep();
            return;
        }
        Dispatch(m_hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_hWnd->defaultId), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    }

    // Climbs from the focused widget to the control that owns it, since the focus may sit on a
    // child widget inside a control. The climb stops at the dialog and gives null when no control
    // is found.
    HWND ControlOf(QWidget* widget) const
    {
        for (; widget && widget != this; widget = widget->parentWidget())
            for (const auto& control : m_hWnd->controls)
                if (control->widget == widget)
                    return control.get();
        return nullptr;
    }

    HWND m_hWnd;
};

// The ids are the WM_SYSCOMMAND values themselves, so choosing the close item sends the same
// SC_CLOSE as the close box does.
void FillSystemMenu(CMenu& menu, DWORD style)
{
    if (style & WS_MINIMIZEBOX)
        menu.AppendMenu(MF_STRING, SC_MINIMIZE, u"最小化(&N)");
    menu.AppendMenu(MF_STRING, SC_CLOSE, u"关闭(&C)\tAlt+F4");
}

}  // namespace

// Builds the dialog's window and runs it.
struct DialogRuntime {
    // Returns the value given to EndDialog, or -1 when the template is unknown. The record and the
    // window are locals that live for this one call, while the CDialog lives on, so its m_hWnd is
    // valid only between the registration and the clean-up below.
    static INT_PTR Run(CDialog& dialog)
    {
        const DialogTemplate* tmpl = AfxFindDialogTemplate(dialog.m_nIDTemplate);
        if (!tmpl)
            return -1;

        QWidget* owner = dialog.m_pParentWnd && dialog.m_pParentWnd->m_hWnd ? dialog.m_pParentWnd->m_hWnd->widget.data()
                                                                          : ModalOwner();
        // Declared before the window so that it is destroyed after it: the window keeps a raw
        // pointer to the record.
        auto record = std::make_unique<HWND__>();
        record->kind = WindowKind::Dialog;
        record->style = tmpl->style;
        record->wnd = &dialog;
        DialogWindow window(record.get(), owner);
        record->widget = &window;

        const QFont font = DialogFont(*tmpl);
        const QFontMetrics metrics(font);
        // Dialog base units from the font, as Windows computes them.
        const int averageWidth = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The mean width of the 52 letters, rounded: for a total of 364 pixels, 364 / 26 = 14, and
        // (14 + 1) / 2 = 7.
        const int baseX = (averageWidth / 26 + 1) / 2;
        const int baseY = metrics.height();

        window.setFont(font);
        window.setWindowTitle(ToQString(CString(tmpl->caption)));
        // CustomizeWindowHint turns off Qt's default title bar buttons, so those shown follow from
        // the template's style.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (tmpl->style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (tmpl->style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        window.setWindowFlags(flags);
        // A horizontal unit is a quarter of the base width and a vertical one an eighth of the
        // base height. With a base of 7 by 15, 200 by 100 units become 350 by 188 pixels.
        window.setFixedSize(MulDiv(tmpl->cx, baseX, 4), MulDiv(tmpl->cy, baseY, 8));
        if (tmpl->style & WS_SYSMENU) {
            record->systemMenu = std::make_unique<CMenu>();
            FillSystemMenu(*record->systemMenu, tmpl->style);
        }

        // Tab order follows the template. Controls without strong focus, such as labels, are
        // passed over, so each link joins two neighbouring tab stops.
        QWidget* previousTabStop = nullptr;
        for (const DialogControlTemplate& control : tmpl->controls) {
            auto child = CreateControl(control, record.get(), &window, font, baseX, baseY);
            // The button type is a value in the masked bits, not a flag, so it is compared whole.
            // If several buttons are marked, the last one wins.
            if ((control.cls == ControlClass::Button) && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                record->defaultId = control.id;
            if (child->widget->focusPolicy() == Qt::StrongFocus) {
                if (previousTabStop)
                    QWidget::setTabOrder(previousTabStop, child->widget);
                previousTabStop = child->widget;
            }
            record->controls.push_back(std::move(child));
        }
        NameUntitledControls(*tmpl, record->controls);
        // Frames go behind the controls they frame.
        for (const auto& control : record->controls)
            if (control->kind == WindowKind::GroupBox)
                control->widget->lower();

        // The owner's focused control gets the focus back when the dialog has gone.
        KeptFocus ownerFocus;
        // The handle must be set and registered before OnInitDialog, whose data exchange looks up
        // the controls through it.
        dialog.m_hWnd = record.get();
        RegisterWindow(record.get());
        // Cleared before OnInitDialog, so that an EndDialog called from there is noticed and the
        // window is never run.
        dialog.m_ended = false;
        dialog.m_nModalResult = -1;

        BOOL focusFirst = FALSE;
        // A platform exception during initialisation is reported and ends the dialog with -1;
        // exceptions of other types pass through.
        try {
            focusFirst = dialog.OnInitDialog();
        } catch (const CException& e) {
            e.ReportError();
            dialog.EndDialog(-1);
        }
        if (!dialog.m_ended) {
            // TRUE from OnInitDialog asks for the focus to go to the first enabled tab stop in
            // template order; FALSE leaves it where the handler put it.
            if (focusFirst)
                for (const auto& control : record->controls)
                    if (control->widget->focusPolicy() == Qt::StrongFocus && control->widget->isEnabled()) {
                        control->widget->setFocus(Qt::TabFocusReason);
                        break;
                    }
            window.exec();
        }

        // The window goes: its handlers see it one last time.
        Dispatch(record.get(), WM_DESTROY, 0, 0);
        // Unregistered only after WM_DESTROY, so that handlers can still use the window. Then the
        // links between the dialog and its record are cut in both directions, as the record dies
        // on return.
        UnregisterWindow(record.get());
        dialog.m_hWnd = nullptr;
        record->wnd = nullptr;
        // Hidden before the focus goes back, so that the modal window no longer stands in the way
        // of its owner.
        window.hide();
        ownerFocus.Restore();
        return dialog.m_nModalResult;
    }
};

// ---- CDialog ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

// Blocks the caller until the dialog has ended, and hands back the result of Run.
INT_PTR CDialog::DoModal()
{
    return OnUiThread([this] { return DialogRuntime::Run(*this); });
}

void CDialog::EndDialog(int nResult)
{
    // The result and the flag are stored even without a window. With one, done() makes exec() in
    // Run return; the flag covers a call made before exec() has started.
    OnUiThread([&] {
        m_nModalResult = nResult;
        m_ended = true;
        if (m_hWnd && m_hWnd->widget)
            static_cast<QDialog*>(m_hWnd->widget.data())->done(nResult);
    });
}

// Fills the controls from the members. An override that sets the focus itself returns FALSE, or
// Run moves the focus to the first tab stop.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A field that fails to parse keeps the dialog open, with the focus on that field.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

// No data exchange takes place, so the members keep the values they had. Escape arrives here too,
// through the IDCANCEL command.
void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// ---- Data exchange ----------------------------------------------------------

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    // One exchange object serves the whole pass, so a failure in one field is seen by the fields
    // after it.
    CDataExchange exchange(this, bSaveAndValidate);
    DoDataExchange(&exchange);
    return !exchange.m_bFailed;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    // Remembered so that Fail knows which control to return the user to.
    m_idLastControl = nIDC;
    return ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
}

void CDataExchange::Fail()
{
    // Only the first failure moves the focus. The range 0 to -1 selects the whole text, ready to
    // be typed over.
    if (m_bFailed)
        return;
    m_bFailed = true;
    if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        control->SetFocus();
        control->SendMessage(EM_SETSEL, 0, -1);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    // After a failure the remaining fields are skipped, but members saved earlier in the pass keep
    // their new values. A missing control leaves the value alone.
    if (pDX->m_bFailed)
        return;
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = OnUiThread([&] { return GetText(control); });
    else
        OnUiThread([&] { SetText(control, value); });
}

namespace {

// The control's text as the exchange reads it: at most its first 63 units.
CString ExchangeText(HWND control)
{
    // Only integer fields are cut like this; a CString field is read whole.
    return OnUiThread([&] { return GetText(control); }).Left(63);
}

}  // namespace

namespace {

// The exchange of an integer field: read as "%d" or "%u" reads, or shown in
// decimal; a field that holds no number fails with the platform's message.
template <class Integer>
void ExchangeInteger(CDataExchange* pDX, int nIDC, Integer& value, bool (*parse)(const CString&, Integer&),
                     UINT failureMessage, const WCHAR* format)
{
    if (pDX->m_bFailed)
        return;
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate) {
        // Parsed into a local first, so that a failed field leaves the caller's value as it was.
        Integer parsed = 0;
        if (!parse(ExchangeText(control), parsed)) {
            // The message comes before Fail, so the field gets the focus after the box has closed.
            AfxMessageBox(failureMessage);
            pDX->Fail();
            return;
        }
        value = parsed;
    } else {
        CString text;
        text.Format(format, value);
        OnUiThread([&] { SetText(control, text); });
    }
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeInteger(pDX, nIDC, value, AfxParseSigned, AFX_IDP_PARSE_INT, u"%d");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ExchangeInteger(pDX, nIDC, value, AfxParseUnsigned, AFX_IDP_PARSE_UINT, u"%u");
}
