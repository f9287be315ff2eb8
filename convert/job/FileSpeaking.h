#pragma once
// The step both kinds of save take for each file: the voice speaks a text
// into a new file of a type and format, and the file is closed once all of
// it is written.

#include "convert/job/SaveEvents.h"
#include "engine/files/FileTypes.h"
#include "engine/voice/Voice.h"

#include <atomic>
#include <vector>

// What a file holds: its type, and for the compressed types its tags; and
// what may stand at its name (a link is followed only to a file the user named).
struct FileKind {
    engine::FileType type = engine::FileType::Wav;
    engine::AudioFileTags tags;
    FilePlace place = FilePlace::Named;
    engine::EncodingOptions encoding;
};

// Where a file's text lies in the whole text, for the progress.
struct TextSpan {
    std::u16string_view text;
    long long start = 0;   // of this file's text within the whole
    long long total = 0;   // the whole text's length
    // Where chapters start besides the heading lines the voice finds (a
    // book's own), within this file's text, and whether one starts right
    // after it: the voice pauses there as at a heading.
    std::vector<std::size_t> chapterStarts;
    bool chapterFollows = false;
    // The few characters of the whole text right before and after this
    // file's, so that a word cut across reads as in the whole.
    std::u16string before, after;
};

// Places in a file's text whose times the save needs: where the chapters it
// marks start (their titles are in the tags), and the sentences of its
// subtitles. Positions are within the file's own text, ascending.
struct TimedPlaces {
    std::vector<std::size_t> chapters;
    std::vector<std::size_t> sentences;
};

struct SpokenFile {
    FileOutcome outcome = FileOutcome::Saved;  // Saved, Failed or NotHandedOver
    std::optional<engine::Error> error;
    double seconds = 0;  // the length of the audio written
    // When the audio reaches each of the sentences, for as many as it reached.
    std::vector<double> sentenceSeconds;
};

// Creates (or replaces) the file at `path` and has `voice` speak `span.text`
// into it, reporting the hand-over and the progress; waits until it is
// written, marks its chapters and closes it. A failed close fails the file.
// When `stop` is set just as the text is handed over, the speech is purged
// at once.
SpokenFile SpeakIntoFile(engine::Voice& voice, const std::u16string& path, const FileKind& kind,
                         const engine::AudioFormat& format, const TextSpan& span, const TimedPlaces& places,
                         SaveObserver& observer, const std::atomic<bool>& stop);
