#pragma once
// Chapter marks inside audio files whose header comes before the audio. The
// titles are known when a file is made, the times only once its audio is;
// so the header is written first with times of the same size, and the times
// are put in place once the file is complete. Ogg and FLAC files mark
// chapters with Vorbis comments (CHAPTER001=00:01:02.345, CHAPTER001NAME=…),
// as players read them.

#include "engine/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class ByteFile;

// A start for each of `chapters` chapters: those given, then the end of the
// audio for the chapters it never reached (a stopped save), so that every
// mark the header reserved still points into the file.
std::vector<std::uint64_t> StartsOfEveryChapter(std::vector<std::uint64_t> starts, std::size_t chapters,
                                                std::uint64_t endFrame);

// "HH:MM:SS.mmm", always twelve characters: times past 99 hours stay at the
// largest that can be written.
std::string ChapterTime(std::uint64_t frame, unsigned rate);

// The Vorbis comments of chapters with these titles, every time 00:00:00.000.
std::vector<std::pair<std::string, std::string>> ChapterComments(const std::vector<std::u16string>& titles);

enum class CommentContainer { Ogg, Flac };

// Puts each chapter's start (one a chapter, in frames at `rate`) into the
// comments ChapterComments made, in a complete `file`; the pages of an Ogg
// file that change get their checksums again. `commentBytes` is about the
// size of all the file's comments.
Result<> WriteChapterTimes(ByteFile& file, CommentContainer container, std::span<const std::uint64_t> starts,
                           unsigned rate, std::size_t commentBytes);

// What an Ogg or FLAC writer keeps of its chapters until the file is complete.
class CommentChapters {
public:
    CommentChapters(std::size_t chapters, const std::vector<std::pair<std::string, std::string>>& comments);
    void Count(std::size_t frames) { m_frames += frames; }
    // Puts the times in place in the complete `file`, written at `rate`:
    // the `starts` marked (see AudioFileWriter::MarkChapters), then the end
    // of the audio for the chapters it never reached.
    Result<> WriteInto(ByteFile& file, CommentContainer container, const std::vector<std::uint64_t>& starts,
                       unsigned rate) const;

private:
    std::size_t m_chapters;
    std::size_t m_commentBytes = 0;
    std::uint64_t m_frames = 0;
};

}  // namespace engine
