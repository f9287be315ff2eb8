#pragma once
// A save: the whole text into one file, or cut into pieces of a number of
// characters, each into a numbered file of a new folder. Everything it needs
// is read once, when the save begins; it reports through a SaveReport and
// knows no dialog.

#include "convert/job/SaveReport.h"
#include "platform/sapi/Sapi.h"

struct SaveJob {
    CString text;             // as it stood when the save began
    CComPtr<ISpVoice> voice;  // speaks into the files, then gets its output back
    UINT splitCount = 1500;   // characters a file, 1 to 2147483647
};

// Saves the text into the file at `path`, replaced if it exists, and logs each step.
void SaveOneFile(const SaveJob& job, const CString& path, SaveReport& report);

// Creates the folder `folderPath` (or writes into it if it exists) and saves
// each piece of the text into "<folder>/<baseName><n>.wav", logging each file.
void SaveSplitFiles(const SaveJob& job, const CString& folderPath, const CString& baseName, SaveReport& report);
