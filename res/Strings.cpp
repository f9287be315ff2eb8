// The string table: the program's own strings and, in the program's language,
// the platform's messages for data exchange and file errors.

#include "res/Resources.h"

#include "platform/afxcore/AfxRes.h"
#include "res/resource.h"

const StringResource kStringTable[18] = {
    {IDS_ABOUTBOX, u"关于 Tembrix(&A)..."},
    {AFX_IDP_PARSE_INT, u"请输入一个整数。"},
    {AFX_IDP_PARSE_UINT, u"请输入一个正整数。"},
    {AFX_IDP_FILE_NONE, u"访问 %1 时未发生错误。"},
    {AFX_IDP_FILE_GENERIC, u"访问 %1 时发生了意外错误。"},
    {AFX_IDP_FILE_NOT_FOUND, u"没有找到 %1。"},
    {AFX_IDP_FILE_BAD_PATH, u"%1 包含无效的路径。"},
    {AFX_IDP_FILE_TOO_MANY_OPEN, u"打开的文件太多，无法打开 %1。"},
    {AFX_IDP_FILE_ACCESS_DENIED, u"拒绝访问 %1。"},
    {AFX_IDP_FILE_INVALID_FILE, u"%1 关联的文件句柄无效。"},
    {AFX_IDP_FILE_REMOVE_CURRENT, u"%1 是当前文件夹，无法删除。"},
    {AFX_IDP_FILE_DIR_FULL, u"文件夹已满，无法创建 %1。"},
    {AFX_IDP_FILE_BAD_SEEK, u"在 %1 中定位失败。"},
    {AFX_IDP_FILE_HARD_IO, u"访问 %1 时发生了硬件输入输出错误。"},
    {AFX_IDP_FILE_SHARING, u"访问 %1 时遇到了共享冲突。"},
    {AFX_IDP_FILE_LOCKING, u"锁定 %1 的某一区域时发生冲突。"},
    {AFX_IDP_FILE_DISKFULL, u"写入 %1 时磁盘已满。"},
    {AFX_IDP_FILE_EOF, u"试图越过 %1 的结尾进行访问。"},
};
