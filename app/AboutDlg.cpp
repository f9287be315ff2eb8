/*
 * Binds the About box to its dialog template, leaving messages to CDialogEx.
 */
#include "app/AboutDlg.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialogEx)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialogEx(IDD) {}
