#pragma once
// Dialogs built from the templates of the program's resources, run modally,
// and data exchange between their controls and the dialog's members.

#include "platform/afx/Wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Creates the window from the template, calls OnInitDialog and runs a
    // nested message loop until EndDialog; returns EndDialog's result.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();


protected:
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    friend struct DialogRuntime;
    INT_PTR m_nModalResult = -1;
    bool m_ended = false;
};

class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;

    DECLARE_MESSAGE_MAP()
};

// One run of DoDataExchange: its direction, the control last prepared (which
// gets the focus when a value cannot be read), and whether it has failed. After
// a failure the remaining exchanges of the run do nothing.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    bool m_bFailed = false;

    HWND PrepareEditCtrl(int nIDC);
    // Shows nothing itself: moves the focus to the last prepared control, selects
    // its text and marks the exchange failed.
    void Fail();
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
