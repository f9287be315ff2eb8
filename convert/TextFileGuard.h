#pragma once
// Keeps a save from writing over the text file it is converting.

#include "platform/afxcore/CString.h"
#include "platform/base/FileIdentity.h"

#include <optional>

// When `path` leads to `textFile`, the file the text was loaded from
// (compared as files, not as spellings), tells the user so and returns TRUE:
// the save then ends as if its file dialog had been cancelled.
BOOL RefuseTheTextFileAsTarget(const CString& path, const std::optional<FileIdentity>& textFile);
