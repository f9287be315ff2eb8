#pragma once
// The About box: the program's name, version, maker, author and contact.

#include "platform/afx/Afx.h"
#include "res/resource.h"

class CAboutDlg : public CDialogEx {
public:
    CAboutDlg();

    enum { IDD = IDD_ABOUTBOX };

    DECLARE_MESSAGE_MAP()
};
