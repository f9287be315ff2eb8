// The main dialog, for the code that reaches it from elsewhere (see VelmoraDlg.h).

#include "app/VelmoraDlg.h"

CVelmoraDlg* g_pMainDlg = nullptr;
