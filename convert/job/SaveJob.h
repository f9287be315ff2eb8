#pragma once
// A save: the whole text into one file, or cut into pieces (by a number of
// characters, or at chapter headings), each into a numbered file of a new
// folder with a playlist beside them. Everything it needs is read once, when
// the save begins; it reports through a SaveReport and knows no dialog.

#include "convert/job/SaveReport.h"
#include "platform/sapi/AudioFileType.h"
#include "platform/sapi/Sapi.h"

#include <vector>

struct SaveJob {
    CString text;             // as it stood when the save began
    CComPtr<ISpVoice> voice;  // speaks into the files, then gets its output back
    UINT splitCount = 1500;   // characters a file, 1 to 2147483647
    sapi::AudioFileType fileType = sapi::AudioFileType::Wav;
    bool byChapter = false;   // a split save cuts at chapter headings first
    CString album;            // the compressed files' album tag: the text's file title
};

// Saves the text into the file at `path`, replaced if it exists, and logs
// each step. A name ending in a known extension (.mp3, …) takes that type
// whatever the job says.
void SaveOneFile(const SaveJob& job, const CString& path, SaveReport& report);

// Every file a split save of `job` into `folderPath` would write, in order:
// the numbered files, then the playlist. Known before the save starts, so
// that none of them can be the text being converted.
std::vector<CString> SplitSaveTargets(const SaveJob& job, const CString& folderPath, const CString& baseName);

// Creates the folder `folderPath` (or writes into it if it exists) and saves
// each piece of the text into "<folder>/<baseName><n><extension>", logging
// each file with its chapter title, then writes "<folder>/<baseName>.m3u8".
void SaveSplitFiles(const SaveJob& job, const CString& folderPath, const CString& baseName, SaveReport& report);
