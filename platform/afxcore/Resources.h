#pragma once
// The program's resources as data: dialog templates, the string table, icons
// and the version record. The program's res/ folder defines the one resource
// module (AfxGetResourceModule); the platform reads templates, strings and
// icons from it by id, as a Windows program reads its own resources.

#include "platform/base/WinTypes.h"

#include <span>

// Window classes a template can name.
enum class ControlClass { Button, Edit, Static, ComboBox, Trackbar };

struct DialogControlTemplate {
    int id;                 // -1 for controls the program never addresses
    ControlClass cls;
    const WCHAR* text;      // caption, or nullptr for none
    DWORD style;            // window style; WS_CHILD | WS_VISIBLE are implied
    short x, y, cx, cy;     // dialog units
    UINT iconId = 0;        // an SS_ICON static: the icon it shows
};

struct DialogTemplate {
    UINT id;
    const WCHAR* caption;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;     // dialog units
    const WCHAR* fontName;
    WORD pointSize;
    WORD weight;
    BOOL italic;
    BYTE charset;
    std::span<const DialogControlTemplate> controls;  // in tab order
};

struct StringResource {
    UINT id;
    const WCHAR* text;
};

struct IconResource {
    UINT id;
    const char* path;       // an image bundled with the executable
};

struct VersionRecord {
    WORD fileVersion[4];
    WORD productVersion[4];
    const WCHAR* companyName;
    const WCHAR* fileDescription;
    const WCHAR* fileVersionText;
    const WCHAR* internalName;
    const WCHAR* legalCopyright;
    const WCHAR* originalFilename;
    const WCHAR* productName;
    const WCHAR* productVersionText;
};

struct ResourceModule {
    std::span<const DialogTemplate> dialogs;
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
    const VersionRecord* version;
};

// Defined by the program's resources.
const ResourceModule& AfxGetResourceModule();

const DialogTemplate* AfxFindDialogTemplate(UINT id);
const WCHAR* AfxFindResourceString(UINT id);   // nullptr when absent
const IconResource* AfxFindIconResource(UINT id);
