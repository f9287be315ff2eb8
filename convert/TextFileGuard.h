#pragma once
// Keeps a save from writing over the text file it is converting.

#include "platform/afx/CString.h"

// When `path` leads to the file the main dialog's text was loaded from
// (compared as files, not as spellings), tells the user so and returns TRUE:
// the save then ends as if its file dialog had been cancelled.
BOOL RefuseTheTextFileAsTarget(const CString& path);
