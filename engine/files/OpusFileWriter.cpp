// Ogg Opus files, written by libopusenc: about 24 kbit/s a channel, which
// keeps speech clear at a fourteenth of the size of 16-bit PCM at 22 kHz, and
// the lowest encoder complexity, as the encoder on its one thread is the
// slowest part of a save (the encoder's own choice of mode beats forcing
// speech mode, which is several times slower).

#include "engine/files/ChapterMarks.h"
#include "engine/files/EncodedFileWriter.h"
#include "engine/files/VorbisComments.h"

#include <opus/opusenc.h>

#include <optional>

namespace engine {

namespace {

constexpr opus_int32 kBitsPerSecondPerChannel = 24000;
constexpr opus_int32 kComplexity = 0;

class OpusFileWriter final : public EncodedFileWriter {
public:
    ~OpusFileWriter() override
    {
        (void)Close();
        if (m_encoder)
            ope_encoder_destroy(m_encoder);
    }

    Result<> Open(const std::string& path, FilePlace place, unsigned rate, unsigned channels, const AudioFileTags& tags)
    {
        m_rate = rate;
        OggOpusComments* comments = ope_comments_create();
        if (!comments)
            return Error{Failure::OutOfMemory};
        const auto tagComments = VorbisComments(tags);
        m_chapters.emplace(tags.chapterTitles.size(), tagComments);
        for (const auto& [name, value] : tagComments)
            ope_comments_add(comments, name.c_str(), value.c_str());
        if (tags.cover) {
            const auto [name, value] = CoverComment(*tags.cover);
            ope_comments_add(comments, name.c_str(), value.c_str());
        }

        Result<> hr = m_out.Create(path, place);
        if (hr.Ok()) {
            static const OpusEncCallbacks callbacks = {&OpusFileWriter::WriteBytes, &OpusFileWriter::CloseFile};
            int error = OPE_OK;
            m_encoder = ope_encoder_create_callbacks(&callbacks, this, comments, static_cast<opus_int32>(rate),
                                                     static_cast<int>(channels), 0, &error);
            if (!m_encoder) {
                hr = error == OPE_ALLOC_FAIL ? Error{Failure::OutOfMemory} : Error{Failure::UnsupportedFormat};
                m_out.Discard();
            }
        }
        ope_comments_destroy(comments);
        if (!hr.Ok())
            return hr;
        ope_encoder_ctl(m_encoder, OPE_SET_SERIALNO(static_cast<opus_int32>(OggSerialNumber(tags))));
        ope_encoder_ctl(m_encoder, OPUS_SET_BITRATE(kBitsPerSecondPerChannel * static_cast<opus_int32>(channels)));
        ope_encoder_ctl(m_encoder, OPUS_SET_COMPLEXITY(kComplexity));
        // The longest packets cost the least per second: libopus looks up the
        // processor's features about six times a packet (for libopusenc's two
        // requests to the encoder a packet and in its multistream layer), which
        // is slow in a virtual machine. A 120 ms packet holds six 20 ms frames
        // coded as two 60 ms packets would hold them, and decodes to the same
        // samples; every Opus decoder takes packets this long, and a file is
        // never played live.
        ope_encoder_ctl(m_encoder, OPUS_SET_EXPERT_FRAME_DURATION(OPUS_FRAMESIZE_120_MS));
        m_open = true;
        return {};
    }

    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (!m_status.Ok())
            return m_status;
        const int result = ope_encoder_write(m_encoder, frames, static_cast<int>(frameCount));
        if (!m_status.Ok())
            return m_status;  // the file refused a page
        if (result != OPE_OK)
            m_status = Error{Failure::Failed};
        else
            m_chapters->Count(frameCount);
        return m_status;
    }

private:
    void Finish() override
    {
        // Draining writes the last pages and calls CloseFile.
        if (m_status.Ok() && ope_encoder_drain(m_encoder) != OPE_OK && m_status.Ok())
            m_status = Error{Failure::Failed};
        if (m_status.Ok())
            m_status = m_chapters->WriteInto(m_out, CommentContainer::Ogg, m_chapterStarts, m_rate);
    }

    static int WriteBytes(void* user, const unsigned char* data, opus_int32 length)
    {
        auto* self = static_cast<OpusFileWriter*>(user);
        if (self->m_status.Ok())
            self->m_status = self->m_out.Append(data, static_cast<std::size_t>(length));
        return !self->m_status.Ok() ? 1 : 0;
    }

    static int CloseFile(void*) { return 0; }  // Close closes the file and reports how that went

    OggOpusEnc* m_encoder = nullptr;
    std::optional<CommentChapters> m_chapters;
};

}  // namespace

Result<std::unique_ptr<AudioFileWriter>> OpenOpusFile(const std::string& path, const AudioFormat& format,
                                                      const AudioFileTags& tags, FilePlace place)
{
    return OpenedWriter<OpusFileWriter>(path, place, format.rate, format.channels, tags);
}

}  // namespace engine
