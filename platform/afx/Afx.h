#pragma once
// Everything the program's dialogs are written against.

#include "platform/WinTypes.h"
#include "platform/afx/CString.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/File.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/MessageBox.h"
#include "platform/afx/Resources.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/WinUser.h"
#include "platform/afx/Wnd.h"
#include "platform/com/ComBase.h"
