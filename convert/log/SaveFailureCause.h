#pragma once
// The line that follows "保存时出现错误" in the save log: why a file could not
// be saved, in the user's words.

#include "engine/Result.h"
#include "platform/afxcore/CString.h"

// A failure of the file system (disk full, no permission, a name too long, a
// missing folder, ...) is told with the platform's own text for that cause,
// naming `path`; a format that cannot be written, a voice that cannot speak
// (a natural voice whose worker or files fail it, with the engine's detail)
// and a synthesis worker that stopped (with how it ended, where that is
// known) with texts of their own;
// anything else with the platform's text for a file error of no known cause.
CString SaveFailureCause(const engine::Error& error, const CString& path);

// For a file of a split save that was not tried because an earlier one failed.
CString SkippedFileCause();
