#pragma once
// The tables that make up the program's resource module.

#include "platform/afx/Resources.h"

extern const DialogTemplate kDialogTemplates[3];
extern const StringResource kStringTable[18];
