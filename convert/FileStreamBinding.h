#pragma once
// The step both conversions take before a file is spoken into: a new file
// stream bound to the file, in the format of the output the voice had.

#include "platform/afx/CString.h"
#include "speech/FormatTable.h"

// Reads savedOutput's format into `format`, creates a file stream and binds it
// to `path` (created or replaced). On failure the stream is left null.
HRESULT BindFileStream(ISpStreamFormat* savedOutput, const CString& path, AudioFormat& format,
                       CComPtr<ISpStream>& fileStream);
