#pragma once
// What a save tells whoever runs it, as it goes: the files it plans, each
// file as it begins and ends (written whole, failed with its cause, or not
// tried), how far the speech has got, the playlist, and the end. The save
// dialog turns these into its log; the command line into its messages.
//
// Every call comes from the thread that runs the save, except Progress, which
// also comes from the voice's thread while a file is spoken.

#include "engine/Result.h"
#include "convert/job/SaveCover.h"
#include "engine/synthesis/WorkerProgramCheck.h"
#include "reading/UserDictionary.h"

#include <optional>
#include <string>
#include <vector>

// One file, or numbered files in a folder.
enum class SaveKind { OneFile, NumberedFiles };

struct SavePlan {
    SaveKind kind = SaveKind::OneFile;
    std::u16string destination;  // the file, or the folder of the numbered files
    int fileCount = 1;           // the numbered files there will be; 1 for one file
    // The user's dictionaries the files are read with, the later winning.
    std::vector<reading::UserDictionarySource> userDictionaries;
    // The cover the files carry, or the one left out and why.
    SaveCover cover;
};

struct FileStart {
    int index = 0;          // from 0
    std::u16string path;
    std::u16string title;   // the piece's title, "第一回（1/4）"; empty when it has none
};

enum class FileOutcome {
    Saved,          // written whole
    Failed,         // begun, or tried, and failed: `error` says why
    NotTried,       // an earlier file failed, so this one was not begun
    NotHandedOver,  // the voice did not take the text (`error`); the file was begun, and a
                    // split save goes no further
};

// A file written beside the audio: the playlist, or a file's subtitles.
struct SideFileEnd {
    std::u16string path;
    engine::Result<> result;
};
using PlaylistEnd = SideFileEnd;

struct FileEnd {
    int index = 0;
    std::u16string path;
    FileOutcome outcome = FileOutcome::Saved;
    std::optional<engine::Error> error;
    double seconds = 0;     // of audio written
    bool kept = false;      // Saved by an earlier run that this one resumes
    long long characters = 0;  // of the text that the file holds
    std::optional<SideFileEnd> subtitles;  // when the save writes them and the file was saved
};

struct SaveSummary {
    // The destination is the text being converted, or holds a file the save
    // would write over it: the save did not start, and nothing was reported.
    std::optional<std::u16string> refusedTarget;
    engine::Result<> folder;            // making the folder of numbered files
    engine::Result<> record;            // keeping the record a conversion resumes by
    std::vector<FileEnd> files;         // every file, in order
    std::optional<PlaylistEnd> playlist;
    bool stopped = false;               // Stop was called

    int FilesSaved() const;
};

class SaveObserver {
public:
    virtual ~SaveObserver() = default;

    virtual void SaveStarted(const SavePlan& plan) {}
    virtual void FileStarted(const FileStart& file) {}
    // While the text of a file is handed to the voice.
    virtual void HandOverStarted() {}
    virtual void HandOverEnded() {}
    // `done` of `total` characters of the whole text come before what is
    // being spoken now.
    virtual void Progress(long long done, long long total) {}
    // The voice did not use its worker program, of another build, and
    // synthesised the file in the program; told after each file it did so for.
    virtual void WorkerRefused(const engine::WorkerProgramCheck& worker) {}
    virtual void FileEnded(const FileEnd& file) {}
    // Split saves of at least one file written whole.
    virtual void PlaylistWritten(const PlaylistEnd& playlist) {}
    virtual void SaveEnded(const SaveSummary& summary) {}
};
