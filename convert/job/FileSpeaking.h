#pragma once
// The step both kinds of save take for each file: the voice speaks a text
// into a new file in the format of the output it had, then gets that output back.

#include "convert/job/SaveReport.h"
#include "platform/sapi/AudioFileType.h"
#include "speech/engine/FormatTable.h"

// How a failure to hand the text over ends: the one-file save still calls
// Resume; the split save stops at once.
enum class AfterFailedSpeak { Resume, Stop };

// The type of file to make and, for the compressed types, its tags.
struct FileKind {
    sapi::AudioFileType type = sapi::AudioFileType::Wav;
    sapi::AudioFileTags tags;
};

struct SpokenFile {
    HRESULT status;       // the file's result: bound, spoken, written and closed
    bool handOverFailed;  // Speak or Resume failed; the log says so already
    double seconds = 0;   // the length of the audio written
};

// Binds a new file stream to `path` (created or replaced), of `kind` in the
// format of `savedOutput`, points the voice at it, speaks `text` (logging a failed
// Speak or Resume), waits until it is written, closes the file and gives the
// voice `savedOutput` back. A failed close fails the file.
SpokenFile SpeakIntoFile(ISpVoice* voice, ISpStreamFormat* savedOutput, const CString& path, const FileKind& kind,
                         const CString& text, SaveReport& report, AfterFailedSpeak afterFailedSpeak);
