#pragma once
// The tables that make up the program's resource module.

#include "platform/afxcore/Resources.h"

extern const DialogTemplate kDialogTemplates[3];
extern const StringResource kStringTable[18];
