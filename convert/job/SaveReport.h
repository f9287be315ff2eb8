#pragma once
// What a save tells whoever runs it, and what it asks: the save dialog shows
// the log and the progress and can stop the save; a test records them.
// Called from the thread that runs the save.

#include "platform/afxcore/CString.h"
#include "platform/com/ComBase.h"

class SaveReport {
public:
    virtual ~SaveReport() = default;

    // The log: replaced whole by the first lines of a save, then added to.
    virtual void StartLog(const CString& text) = 0;
    virtual void AppendLog(const CString& text) = 0;
    // Scrolls the log down by that many lines.
    virtual void ScrollLog(int lines) = 0;

    // How much of the text has been handed to the voice: `done` of `total`
    // characters come before the text being spoken now.
    virtual void Progress(int done, int total) = 0;
    // While the text is handed to the voice (the wait cursor).
    virtual void BeginHandOver() = 0;
    virtual void EndHandOver() = 0;

    // A file of the save has ended, written whole (S_OK) or not: its path and
    // result, for callers that act on results rather than read the log.
    virtual void FileEnded(const CString& path, HRESULT status) {}

    // The user has asked the save to stop.
    virtual bool StopRequested() const = 0;
};
