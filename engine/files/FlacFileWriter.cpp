// FLAC files, encoded by libFLAC at its usual compression level, with the
// tags as Vorbis comments in the header, so that a file stopped short has them
// too, and the cover in a PICTURE block after them. The stream's summary (length, checksum) is written over its first
// block when the file is closed; until then it says the length is unknown,
// which players take.

#include "engine/files/ChapterMarks.h"
#include "engine/files/EncodedFileWriter.h"
#include "engine/files/VorbisComments.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>

#include <optional>
#include <vector>

namespace engine {

namespace {

constexpr unsigned kCompressionLevel = 5;

// Samples go from Write into libFLAC, which hands encoded bytes back through the static callbacks;
// these put them in m_out at m_position. A callback can only return a status code, so the real
// error is kept in m_status, which the calling method then returns.
class FlacFileWriter final : public EncodedFileWriter {
public:
    // Closing comes first, while this class's Finish can still be reached and the encoder and its
    // metadata blocks are alive. Each pointer may be null if Open stopped early.
    ~FlacFileWriter() override
    {
        (void)Close();
        if (m_encoder)
            FLAC__stream_encoder_delete(m_encoder);
        if (m_comments)
            FLAC__metadata_object_delete(m_comments);
        if (m_picture)
            FLAC__metadata_object_delete(m_picture);
    }

    // Everything that can be prepared without the file comes before it is created, so a failure
    // there leaves nothing on the disk.
    Result<> Open(const std::string& path, FilePlace place, unsigned rate, unsigned channels, const AudioFileTags& tags)
    {
        m_channels = channels;
        m_rate = rate;
        m_encoder = FLAC__stream_encoder_new();
        m_comments = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
        if (!m_encoder || !m_comments)
            return Error{Failure::OutOfMemory};
        const auto comments = VorbisComments(tags);
        // Built from the same comments the header gets, with the number of chapters, so that the
        // starts can be written into that header at the end.
        m_chapters.emplace(tags.chapterTitles.size(), comments);
        for (const auto& [name, value] : comments) {
            FLAC__StreamMetadata_VorbisComment_Entry entry;
            // The first call allocates the entry's text; the false in the second hands that memory
            // to m_comments instead of copying it, so the entry is not freed here.
            if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, name.c_str(), value.c_str()) ||
                !FLAC__metadata_object_vorbiscomment_append_comment(m_comments, entry, false))
                return Error{Failure::OutOfMemory};
        }
        // libFLAC takes its settings only before the stream is initialised.
        FLAC__stream_encoder_set_channels(m_encoder, channels);
        FLAC__stream_encoder_set_bits_per_sample(m_encoder, 16);
        FLAC__stream_encoder_set_sample_rate(m_encoder, rate);
        FLAC__stream_encoder_set_compression_level(m_encoder, kCompressionLevel);
        // The comments first: the chapters' times are found within the
        // header's first bytes.
        m_metadata = {m_comments};
        if (tags.cover) {
            if (Result<> made = MakePicture(*tags.cover); !made.Ok())
                return made;
            m_metadata.push_back(m_picture);
        }
        FLAC__stream_encoder_set_metadata(m_encoder, m_metadata.data(), static_cast<unsigned>(m_metadata.size()));

        if (Result<> hr = m_out.Create(path, place); !hr.Ok())
            return hr;
        // Initialising already writes the header through WriteBytes, so the file must exist by
        // now. Seek and Tell let libFLAC return to the start when it finishes.
        const FLAC__StreamEncoderInitStatus init =
            FLAC__stream_encoder_init_stream(m_encoder, &FlacFileWriter::WriteBytes, &FlacFileWriter::Seek,
                                             &FlacFileWriter::Tell, nullptr, this);
        if (init != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
            m_out.Discard();
            // An error from writing the header says more than libFLAC's status, so it goes first.
            if (!m_status.Ok())
                return m_status;
            // An encoder error is a failure while running; other statuses are reported as a format
            // that cannot be encoded.
            const bool encoderFailed = init == FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR;
            return Error{encoderFailed ? Failure::Failed : Failure::UnsupportedFormat};
        }
        m_open = true;
        return {};
    }

    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (!m_status.Ok() || frameCount == 0)
            return m_status;
        // libFLAC takes each 16-bit sample in a 32-bit integer. The copy holds samples of all
        // channels, but the call below counts frames: 480 stereo frames are 960 samples, passed as
        // 480.
        m_samples.assign(frames, frames + frameCount * m_channels);
        // When the encoder fails because WriteBytes did, m_status already holds the disk's error
        // and is kept; the general failure is only for the encoder's own.
        if (!FLAC__stream_encoder_process_interleaved(m_encoder, m_samples.data(), static_cast<unsigned>(frameCount)) &&
            m_status.Ok())
            m_status = Error{Failure::Failed};
        // Only frames the encoder accepted are counted.
        if (m_status.Ok())
            m_chapters->Count(frameCount);
        return m_status;
    }

private:
    // Fills m_picture, which the destructor frees even when this stops halfway.
    Result<> MakePicture(const CoverImage& cover)
    {
        m_picture = FLAC__metadata_object_new(FLAC__METADATA_TYPE_PICTURE);
        if (!m_picture)
            return Error{Failure::OutOfMemory};
        m_picture->data.picture.type = FLAC__STREAM_METADATA_PICTURE_TYPE_FRONT_COVER;
        m_picture->data.picture.width = cover.width;
        m_picture->data.picture.height = cover.height;
        m_picture->data.picture.depth = cover.depth;
        m_picture->data.picture.colors = 0;
        // The setters take pointers to non-const data, hence this copy and the cast below. With
        // true they copy what they are given, so neither these locals nor the cover need outlive
        // the call.
        std::string mime = cover.mimeType;
        FLAC__byte noDescription[] = {0};
        if (!FLAC__metadata_object_picture_set_mime_type(m_picture, mime.data(), true) ||
            !FLAC__metadata_object_picture_set_description(m_picture, noDescription, true) ||
            !FLAC__metadata_object_picture_set_data(
                m_picture, reinterpret_cast<FLAC__byte*>(const_cast<char*>(cover.bytes.data())),
                static_cast<FLAC__uint32>(cover.bytes.size()), true))
            return Error{Failure::OutOfMemory};
        return {};
    }

    void Finish() override
    {
        // Finishing writes the last frames and the summary at the start.
        if (!FLAC__stream_encoder_finish(m_encoder) && m_status.Ok())
            m_status = Error{Failure::Failed};
        // Only after the encoder has finished, when it writes nothing more. The starts go into
        // m_out directly, not through m_position, and are skipped after a failure.
        if (m_status.Ok())
            m_status = m_chapters->WriteInto(m_out, CommentContainer::Flac, m_chapterStarts, m_rate);
    }

    static FLAC__StreamEncoderWriteStatus WriteBytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                     unsigned, unsigned, void* user)
    {
        auto* self = static_cast<FlacFileWriter*>(user);
        // Once a write has failed, later ones are refused without touching the file, so the first
        // error stays.
        if (self->m_status.Ok())
            self->m_status = self->m_out.WriteAt(self->m_position, buffer, bytes);
        if (!self->m_status.Ok())
            return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        // Moves on only after a successful write: 16 bytes written at 8 leave it at 24.
        self->m_position += bytes;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    static FLAC__StreamEncoderSeekStatus Seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* user)
    {
        // Nothing moves in the file itself: each write names its own place, so the next one simply
        // starts here.
        static_cast<FlacFileWriter*>(user)->m_position = offset;
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamEncoderTellStatus Tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* user)
    {
        *offset = static_cast<FlacFileWriter*>(user)->m_position;
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }

    unsigned m_channels = 1;
    // Empty until Open has the tags; Write and Finish use it unchecked, so they need an Open that
    // succeeded.
    std::optional<CommentChapters> m_chapters;
    FLAC__StreamEncoder* m_encoder = nullptr;
    FLAC__StreamMetadata* m_comments = nullptr;  // must outlive the encoding
    FLAC__StreamMetadata* m_picture = nullptr;   // likewise
    std::vector<FLAC__StreamMetadata*> m_metadata;
    // Kept between writes so that its memory is used again.
    std::vector<FLAC__int32> m_samples;
    std::uint64_t m_position = 0;  // where the encoder writes next
};

}  // namespace

Result<std::unique_ptr<AudioFileWriter>> OpenFlacFile(const std::string& path, const AudioFormat& format,
                                                      const AudioFileTags& tags, FilePlace place,
                                                      const EncodingOptions&)
{
    // The encoding options are ignored: one encoder takes all the frames in order.
    return OpenedWriter<FlacFileWriter>(path, place, format.rate, format.channels, tags);
}

}  // namespace engine
