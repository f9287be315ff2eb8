#pragma once
// Tells the user that a save would have written over the text file it converts.

#include "platform/afxcore/CString.h"

// `path`, the destination chosen or a file the save would write there, is
// the file the text was loaded from (compared as files, not as spellings):
// the save did not start.
void RefuseTheTextFileAsTarget(const CString& path);
