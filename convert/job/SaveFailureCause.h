#pragma once
// The line that follows "保存时出现错误" in the save log: why the file at
// `path` could not be saved, in the user's words.

#include "platform/afxcore/CString.h"
#include "platform/com/ComBase.h"

// A failure of the file system (disk full, no permission, a name too long, a
// missing folder, ...) is told with the platform's own text for that cause;
// a format that cannot be written, and anything else, with a text of its own.
CString SaveFailureCause(HRESULT status, const CString& path);

// For a file of a split save that was not tried because an earlier one failed.
CString SkippedFileCause();
