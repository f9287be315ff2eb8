/*
 * Gives the templates, the string table, the icon table and the dialog code one set of numbers, so
 * that a control laid out in a template is found again at run time by the same constant.
 */
#pragma once
// Resource ids of the program: dialog templates, strings, the icon, controls
// and system-menu commands.

inline constexpr int IDC_STATIC = -1;

inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDS_ABOUTBOX = 101;
inline constexpr unsigned IDD_MAIN_DIALOG = 102;
// Used in two places that must agree: the module's icon table and the icon control of the About
// box.
inline constexpr unsigned IDR_MAINFRAME = 129;
inline constexpr unsigned IDD_SAVE_AUDIO = 131;

// Controls are looked up by these ids, so within one dialog each must be unique; IDC_STATIC is for
// those never looked up.
inline constexpr int IDC_PREVIEW = 1001;
inline constexpr int IDC_SAVE_WAV = 1002;
inline constexpr int IDC_OPEN_TXT = 1003;
inline constexpr int IDC_RATE = 1004;
inline constexpr int IDC_VOICE = 1005;
inline constexpr int IDC_TEXT = 1006;
inline constexpr int IDC_FORMAT = 1007;
inline constexpr int IDC_VOLUME = 1008;
inline constexpr int IDC_CLEAR = 1009;
inline constexpr int IDC_PREVIEW_COUNT = 1011;
inline constexpr int IDC_MORE = 1015;
inline constexpr int IDC_MINIMIZE = 1016;
inline constexpr int IDC_NO_SPLIT = 1018;
inline constexpr int IDC_SPLIT_COUNT = 1019;
inline constexpr int IDC_STATUS = 1020;
inline constexpr int IDC_FILE_TYPE = 1021;
inline constexpr int IDC_BY_CHAPTER = 1022;
inline constexpr int IDC_SUBTITLES = 1023;

// System-menu command of the About item.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
