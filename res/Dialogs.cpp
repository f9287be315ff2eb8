// The dialog templates: every control with its class, text, style and place in
// dialog units, in tab order.

#include "res/Resources.h"

#include "platform/afxcore/WinUser.h"
#include "res/resource.h"

namespace {

using C = ControlClass;

// Put on every control here that takes input, so the Tab key stops there. Labels and group boxes
// go without it and are passed over.
constexpr DWORD kTab = WS_TABSTOP;

// The icon control has no text: its last field, IDR_MAINFRAME, names the picture and must match an
// entry in the module's icon table. The two group boxes meet exactly, the first running from 3 for
// 46 units to 49, where the second starts.
const DialogControlTemplate kAboutControls[] = {
    {IDC_STATIC, C::Static, nullptr, SS_ICON, 25, 14, 20, 20, IDR_MAINFRAME},
    {IDC_STATIC, C::Static, u"Tembrix   v1.0.0.0", SS_LEFT | SS_NOPREFIX | WS_GROUP, 57, 13, 81, 8},
    {IDC_STATIC, C::Static, u"Tembrix 工作室(TM)", SS_LEFT | WS_GROUP, 57, 25, 82, 8},
    {IDOK, C::Button, u"确定", BS_DEFPUSHBUTTON | WS_GROUP | kTab, 98, 101, 50, 14},
    {IDC_STATIC, C::Static, u"作者：开发组", SS_LEFT | WS_GROUP, 57, 37, 50, 8},
    {IDC_STATIC, C::Button, nullptr, BS_GROUPBOX, 7, 3, 141, 46},
    {IDC_STATIC, C::Button, nullptr, BS_GROUPBOX, 7, 49, 141, 47},
    {IDC_STATIC, C::Static, u"更多帮助请联系作者\n\ntembrix@example.com", SS_LEFT | WS_GROUP, 17, 63, 117, 25},
};

// Rows stand in tab order, not in screen order: the rate slider at height 166 comes before the
// volume slider at 136, so moving a row changes how Tab travels. Both combo boxes have CBS_SORT,
// so an added item may land anywhere, and the setup code must attach its data at the index the
// list returns. ES_WANTRETURN lets Enter start a new line in the large editor instead of pressing
// a default button.
const DialogControlTemplate kMainControls[] = {
    {IDC_PREVIEW, C::Button, u"试听", BS_PUSHBUTTON | kTab, 281, 22, 25, 16},
    {IDC_SAVE_WAV, C::Button, u"保存wav文件", BS_PUSHBUTTON | kTab, 232, 77, 55, 14},
    {IDC_OPEN_TXT, C::Button, u"打开txt文件", BS_PUSHBUTTON | kTab, 232, 55, 55, 14},
    {IDC_RATE, C::Trackbar, nullptr, TBS_HORZ | TBS_BOTH | TBS_NOTICKS | kTab, 227, 166, 70, 8},
    {IDC_VOICE, C::ComboBox, nullptr, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | kTab, 28, 217, 108, 15},
    {IDC_STATIC, C::Button, u"试听字数", BS_GROUPBOX, 220, 12, 58, 31},
    {IDC_STATIC, C::Button, u"语音选择", BS_GROUPBOX, 18, 206, 124, 30},
    {IDC_FORMAT, C::ComboBox, nullptr, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | kTab, 170, 217, 108, 15},
    {IDC_STATIC, C::Button, u"输出格式", BS_GROUPBOX, 163, 206, 124, 30},
    {IDC_STATIC, C::Button, u"语速调节", BS_GROUPBOX, 221, 152, 81, 28},
    {IDC_STATIC, C::Button, u"音量调节", BS_GROUPBOX, 221, 123, 81, 28},
    {IDC_VOLUME, C::Trackbar, nullptr, TBS_HORZ | TBS_BOTH | TBS_NOTICKS | kTab, 227, 136, 70, 8},
    {IDC_PREVIEW_COUNT, C::Edit, nullptr, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | kTab, 229, 22, 41, 15},
    {IDC_STATIC, C::Button, u"应用选项", BS_GROUPBOX, 221, 43, 81, 79},
    {IDC_CLEAR, C::Button, u"清空编辑框", BS_PUSHBUTTON | kTab, 232, 99, 55, 14},
    {IDC_TEXT, C::Edit, nullptr,
     ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | WS_BORDER | kTab, 9, 7, 203, 198},
    {IDC_MORE, C::Button, u"了解更多", BS_PUSHBUTTON | kTab, 232, 188, 55, 14},
    {IDC_STATIC, C::Button, nullptr, BS_GROUPBOX, 221, 181, 80, 24},
};

// IDOK and IDCANCEL are the standard ids that Enter and Esc send. The file type list is a
// CBS_DROPDOWNLIST without CBS_SORT, so the user can pick but not type, and items keep the order
// they were added in. The status box is read-only yet keeps its tab stop, so it can be scrolled
// and copied from by keyboard.
const DialogControlTemplate kSaveAudioControls[] = {
    {IDOK, C::Button, u"保存", BS_DEFPUSHBUTTON | kTab, 29, 85, 57, 14},
    {IDCANCEL, C::Button, u"取消", BS_PUSHBUTTON | kTab, 29, 131, 57, 14},
    {IDC_NO_SPLIT, C::Button, u"暂不分割", BS_AUTOCHECKBOX | kTab, 29, 47, 54, 10},
    {IDC_SPLIT_COUNT, C::Edit, nullptr, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | kTab, 32, 28, 48, 14},
    {IDC_STATIC, C::Button, u"分割字数", BS_GROUPBOX, 18, 11, 79, 51},
    {IDC_STATUS, C::Edit, nullptr,
     ES_LEFT | ES_MULTILINE | ES_READONLY | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | WS_BORDER | kTab, 111, 27, 248, 121},
    {IDC_STATIC, C::Button, u"输出状态", BS_GROUPBOX, 102, 11, 268, 145},
    {IDC_STATIC, C::Button, nullptr, BS_GROUPBOX, 17, 70, 80, 86},
    {IDC_MINIMIZE, C::Button, u"最小化", BS_PUSHBUTTON | kTab, 29, 108, 57, 14},
    {IDC_STATIC, C::Static, u"文件类型", SS_LEFT, 29, 177, 36, 8},
    {IDC_FILE_TYPE, C::ComboBox, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | kTab, 68, 174, 80, 60},
    {IDC_BY_CHAPTER, C::Button, u"按章节分割", BS_AUTOCHECKBOX | kTab, 168, 175, 70, 10},
    {IDC_SUBTITLES, C::Button, u"同时保存字幕", BS_AUTOCHECKBOX | kTab, 250, 175, 80, 10},
    {IDC_STATIC, C::Button, u"输出文件", BS_GROUPBOX, 17, 161, 353, 33},
};

// Shared by all three dialogs. DS_SETFONT makes the template's font fields count, and together
// with DS_FIXEDSYS it asks for the system's shell font behind the name MS Shell Dlg.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;

}  // namespace

// The header declares this array with three entries, so a new dialog also needs that bound raised
// or the build fails. The main window adds a minimize box and WS_EX_APPWINDOW, which gives it a
// taskbar button; the save dialog has a button of its own for minimizing.
const DialogTemplate kDialogTemplates[] = {
    {IDD_ABOUTBOX, u"关于Tembrix", kDialogStyle, 0, 0, 0, 155, 122, u"MS Shell Dlg", 9, 0, FALSE, 0, kAboutControls},
    {IDD_MAIN_DIALOG, u"Tembrix", kDialogStyle | WS_VISIBLE | WS_MINIMIZEBOX, WS_EX_APPWINDOW, 0, 0, 319, 251,
     u"MS Shell Dlg", 9, 0, FALSE, 0, kMainControls},
    {IDD_SAVE_AUDIO, u"保存wav文件", kDialogStyle, 0, 0, 0, 384, 204, u"MS Shell Dlg", 8, 400, FALSE, 1,
     kSaveAudioControls},
};
