/*
 * Looks up dialogs, strings and icons by a linear search of the program's resource module, where
 * the first entry with the id wins and an unknown id gives nullptr.
 */
#include "platform/afxcore/Resources.h"

const DialogTemplate* AfxFindDialogTemplate(UINT id)
{
    for (const DialogTemplate& dialog : AfxGetResourceModule().dialogs)
        if (dialog.id == id)
            return &dialog;
    return nullptr;
}

const WCHAR* AfxFindResourceString(UINT id)
{
    for (const StringResource& entry : AfxGetResourceModule().strings)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}

const IconResource* AfxFindIconResource(UINT id)
{
    for (const IconResource& icon : AfxGetResourceModule().icons)
        if (icon.id == id)
            return &icon;
    return nullptr;
}
