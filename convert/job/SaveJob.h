#pragma once
// A save: the whole text into one file, or cut into pieces (by a number of
// characters, or at chapter headings), each into a numbered file of a new
// folder with a playlist beside them. Everything it needs is in its request,
// gathered before it runs; it speaks through the engine's voice, reports to
// an observer and knows no dialog.

#include "convert/job/FilePlan.h"
#include "convert/job/ResumeRecord.h"
#include "convert/job/SaveCover.h"
#include "convert/job/SaveEvents.h"
#include "convert/job/Subtitles.h"
#include "convert/job/TextPieces.h"
#include "engine/files/FileTypes.h"
#include "engine/voice/Voice.h"
#include "platform/base/FileIdentity.h"

#include <atomic>
#include <memory>

struct SaveRequest {
    std::u16string text;                     // as it stood when the save began
    std::shared_ptr<engine::Voice> voice;    // speaks the files with its voice, rate and volume
    // The user's own words the files are read with; null for none. The
    // voice keeps them for what is spoken after the save.
    std::shared_ptr<const reading::UserDictionary> userWords;
    // The format of the files; a failure to learn it fails the first file.
    engine::Result<engine::AudioFormat> format = engine::PcmFormat(engine::kSpeechRate, 16, 1);
    SaveKind kind = SaveKind::OneFile;
    std::u16string destination;              // the file, or the folder of the numbered files
    std::u16string baseName;                 // numbered files: "<folder>/<baseName><n><extension>"
    unsigned splitCount = 1500;              // characters a file, 1 to 2147483647
    bool byChapter = false;                  // a split save cuts at chapter headings first
    // One file: a name ending in a known extension (.mp3, …) takes that type
    // whatever this says.
    engine::FileType fileType = engine::FileType::Wav;
    std::u16string album;                    // the compressed files' album tag: the text's file title
    // A book's own chapters (an EPUB's), while its text is as it was read:
    // a split by chapter cuts there instead of at the headings.
    std::vector<BookChapter> bookChapters;
    // A book's own title and author: the album and artist tags when given
    // (the voice's name is then a comment); the title names one file too.
    std::u16string bookTitle, bookAuthor;
    // The front cover of every file of a type with tags.
    SaveCover cover;
    std::optional<FileIdentity> textFile;    // the file the text came from: never written over
    // Subtitles beside each file, "<file's name>.lrc" or ".srt".
    SubtitleFormat subtitles = SubtitleFormat::None;
    // Numbered files: with settings, the folder keeps a record of the files
    // finished, by which a stopped conversion can resume; it is removed once
    // every file is written.
    RunSettings recordSettings;
    // Numbered files an earlier run of the same conversion finished: each
    // that is still there as the record says is kept, not made again.
    std::vector<FinishedFile> resumeFrom;
    // The threads encoding an MP3, Opus or M4B file at once: 0 for one a core.
    unsigned encoderThreads = 0;
};

class SaveJob {
public:
    explicit SaveJob(SaveRequest request);

    // Runs the save on the calling thread. One file is replaced if it
    // exists; numbered files go into the folder, which is made if it is not
    // there, and replace files of their names. A file is tried only if every
    // file before it was written whole. No file is written when any target
    // is the text's own file.
    SaveSummary Run(SaveObserver& observer);

    // From any thread: the file being spoken ends where the speech got to,
    // whole and playable, and no further file is begun.
    void Stop();

private:
    const SaveRequest m_request;
    std::atomic<bool> m_stopped{false};
};
