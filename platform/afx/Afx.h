#pragma once
// Everything the program's dialogs are written against.

#include "platform/base/WinTypes.h"
#include "platform/afxcore/CString.h"
#include "platform/afx/BusyWork.h"
#include "platform/afx/Dialog.h"
#include "platform/afxcore/File.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/FileDrops.h"
#include "platform/afx/MessageBox.h"
#include "platform/afxcore/Resources.h"
#include "platform/afx/WinApp.h"
#include "platform/afxcore/WinUser.h"
#include "platform/afx/Wnd.h"
#include "platform/com/ComBase.h"
