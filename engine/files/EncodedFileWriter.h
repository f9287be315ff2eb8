#pragma once
// What the writers of the compressed types share: the file their encoder
// writes into, their first failure, the chapters' starts and the order in
// which a file is completed. Each type adds how it opens its file, how it
// encodes frames and how it ends the encoding. BackgroundWriter runs them on
// a thread of their own; once that thread has ended, it gives them the
// chapters and closes them from the caller's.

#include "engine/files/AudioFileWriter.h"
#include "engine/files/ByteFile.h"

#include <cstdint>
#include <vector>

namespace engine {

class EncodedFileWriter : public AudioFileWriter {
public:
    // An encoder hands the file what it makes as it makes it, and what it
    // still holds is complete only at the end: there is nothing to flush.
    Result<> Flush() final { return m_status; }

    void MarkChapters(std::vector<std::uint64_t> startFrames) final { m_chapterStarts = std::move(startFrames); }

    // Ends the encoding (Finish), then closes the file, once; the first
    // failure stays the result.
    Result<> Close() final;

protected:
    EncodedFileWriter() = default;
    EncodedFileWriter(const EncodedFileWriter&) = delete;
    EncodedFileWriter& operator=(const EncodedFileWriter&) = delete;
    // Each type's own destructor closes the file, while Finish is still its own.
    ~EncodedFileWriter() override = default;

    // Writes what the encoder still holds, the end of the stream and the
    // chapters' times, into the file still open; a failure goes into
    // m_status. Called once, by Close, for a file that was opened.
    virtual void Finish() = 0;

    ByteFile m_out;
    unsigned m_rate = 0;                         // frames a second, as the encoder takes them
    std::vector<std::uint64_t> m_chapterStarts;  // as MarkChapters gave them
    bool m_open = false;                         // from a successful Open until Close
    Result<> m_status;                           // the first failure, which every later call returns
};

}  // namespace engine
