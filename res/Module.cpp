// The program's resource module: templates, strings, the icon and the version
// record, found by the platform through AfxGetResourceModule.

#include "res/Resources.h"

#include "res/resource.h"

namespace {

const IconResource kIcons[] = {
    {IDR_MAINFRAME, ":/res/icons/Tembrix.png"},
};

const VersionRecord kVersion = {
    {1, 0, 0, 0},
    {1, 0, 0, 0},
    u"Tembrix",
    u"Tembrix",
    u"1.0.0.0",
    u"Tembrix.exe",
    u"Copyright (C) 2026 Tembrix",
    u"Tembrix.exe",
    u"Tembrix",
    u"1.0.0.0",
};

const ResourceModule kModule = {kDialogTemplates, kStringTable, kIcons, &kVersion};

}  // namespace

const ResourceModule& AfxGetResourceModule()
{
    return kModule;
}
