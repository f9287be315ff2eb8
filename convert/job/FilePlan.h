#pragma once
// The plan of a save, made before its first file is begun: which files it
// writes and their names, the type and the tags they take, and which files
// an earlier run finished that this one keeps. The save job then runs the
// plan one file at a time.

#include "convert/job/ResumeRecord.h"
#include "convert/job/TextPieces.h"
#include "engine/Result.h"
#include "engine/files/FileTypes.h"
#include "platform/base/LockedFile.h"

#include <optional>
#include <string>
#include <vector>

struct SaveRequest;

struct FilePlan {
    bool oneFile = true;     // else numbered files in a folder
    int fileCount = 1;
    engine::FileType type = engine::FileType::Wav;
    // Without a voice to speak them, the files fail as with no format to write them in.
    engine::Result<engine::AudioFormat> format = engine::Error{engine::Failure::Failed};
    // The tags every file shares: the voice reads the book, so its name is
    // the artist, unless the book names its author; then it is a comment.
    std::u16string artist, comment, album;
    // Files in the folder are its own: a link there is never followed.
    FilePlace place = FilePlace::Named;
    // The folder keeps a record of the files finished, to resume by.
    bool recorded = false;
    // The numbered files the run this one resumes finished, still as it left them.
    std::vector<FinishedFile> kept;
};

// The plan of `request`, whose text is cut into `pieces` when it is split.
FilePlan PlanFiles(const SaveRequest& request, const TextPieces& pieces);

// How `request`'s text is cut into pieces, one a numbered file.
TextPieces PiecesOf(const SaveRequest& request);

// One file of a plan: its name in the folder (numbered files only), its
// path, the title of its piece (empty when it has none) and the title its
// tags give it: its piece's, else its name's; for one file the book's title
// when it has one.
struct PlannedFile {
    std::u16string fileName, path, pieceTitle, title;
};
PlannedFile FileOf(const SaveRequest& request, const FilePlan& plan, int index, const TextPiece& piece);

// "<file's name without its audio extension><extension>": a file beside
// the audio file at `path`, as its subtitles are.
std::u16string BesideFile(const std::u16string& path, std::u16string_view extension);

// Every file a save of `request` would write, in order: the one file; or the
// numbered files, then the playlist.
std::vector<std::u16string> SaveTargets(const SaveRequest& request);

// The folder or the file of `request` that is the text's own file, if one is.
std::optional<std::u16string> TargetThatIsTheText(const SaveRequest& request);

std::u16string PlaylistPath(const SaveRequest& request);

// The size of the file at `path`, if it is a regular file itself (not a link).
std::optional<unsigned long long> FileSize(const std::u16string& path);
