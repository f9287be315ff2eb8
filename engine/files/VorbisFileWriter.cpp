// Ogg Vorbis files, encoded by libvorbis and paged by libogg, with the tags as
// Vorbis comments in the header, so that a file stopped short has them too.
// The quality suits speech: about 48 kbit/s for mono at 22 kHz, an eighth of
// 16-bit PCM.

#include "engine/files/ChapterMarks.h"
#include "engine/files/EncodedFileWriter.h"
#include "engine/files/VorbisComments.h"

#include <vorbis/vorbisenc.h>

#include <optional>

namespace engine {

namespace {

// libvorbis's scale runs from -0.1 (smallest) to 1 (best).
constexpr float kQuality = 0.3f;

class VorbisFileWriter final : public EncodedFileWriter {
public:
    VorbisFileWriter()
    {
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    }
    ~VorbisFileWriter() override
    {
        (void)Close();
        if (m_encoding) {
            vorbis_block_clear(&m_block);
            vorbis_dsp_clear(&m_dsp);
        }
        if (m_paging)
            ogg_stream_clear(&m_stream);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }

    Result<> Open(const std::string& path, FilePlace place, unsigned rate, unsigned channels, const AudioFileTags& tags)
    {
        m_channels = channels;
        m_rate = rate;
        if (vorbis_encode_init_vbr(&m_info, static_cast<long>(channels), static_cast<long>(rate), kQuality) != 0)
            return Error{Failure::UnsupportedFormat};
        const auto tagComments = VorbisComments(tags);
        m_chapters.emplace(tags.chapterTitles.size(), tagComments);
        for (const auto& [name, value] : tagComments)
            vorbis_comment_add_tag(&m_comment, name.c_str(), value.c_str());
        if (tags.cover) {
            const auto [name, value] = CoverComment(*tags.cover);
            vorbis_comment_add_tag(&m_comment, name.c_str(), value.c_str());
        }
        if (vorbis_analysis_init(&m_dsp, &m_info) != 0 || vorbis_block_init(&m_dsp, &m_block) != 0)
            return Error{Failure::OutOfMemory};
        m_encoding = true;
        ogg_stream_init(&m_stream, static_cast<int>(OggSerialNumber(tags)));
        m_paging = true;

        if (Result<> hr = m_out.Create(path, place); !hr.Ok())
            return hr;
        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &identification, &comments, &codebooks);
        ogg_stream_packetin(&m_stream, &identification);
        ogg_stream_packetin(&m_stream, &comments);
        ogg_stream_packetin(&m_stream, &codebooks);
        // The headers end their page, so the audio starts on a page of its own.
        m_status = WritePages(true);
        if (!m_status.Ok()) {
            m_out.Discard();
            return m_status;
        }
        m_open = true;
        return {};
    }

    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (!m_status.Ok() || frameCount == 0)
            return m_status;
        float** buffer = vorbis_analysis_buffer(&m_dsp, static_cast<int>(frameCount));
        for (std::size_t i = 0; i < frameCount; ++i)
            for (unsigned c = 0; c < m_channels; ++c)
                buffer[c][i] = static_cast<float>(frames[i * m_channels + c]) / 32768.0f;
        vorbis_analysis_wrote(&m_dsp, static_cast<int>(frameCount));
        m_status = Encode();
        if (m_status.Ok())
            m_chapters->Count(frameCount);
        return m_status;
    }

private:
    void Finish() override
    {
        if (!m_status.Ok())
            return;
        // The end of the input: the last packets and the stream's last page.
        vorbis_analysis_wrote(&m_dsp, 0);
        m_status = Encode();
        if (m_status.Ok())
            m_status = WritePages(true);
        if (m_status.Ok())
            m_status = m_chapters->WriteInto(m_out, CommentContainer::Ogg, m_chapterStarts, m_rate);
    }

    // Encodes what has been handed in so far and writes the pages filled.
    Result<> Encode()
    {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1)
                ogg_stream_packetin(&m_stream, &packet);
            if (Result<> hr = WritePages(false); !hr.Ok())
                return hr;
        }
        return {};
    }

    // Writes the pages that are full, or with `all` every packet held.
    Result<> WritePages(bool all)
    {
        ogg_page page;
        while (all ? ogg_stream_flush(&m_stream, &page) : ogg_stream_pageout(&m_stream, &page)) {
            if (Result<> hr = m_out.Append(page.header, static_cast<std::size_t>(page.header_len)); !hr.Ok())
                return hr;
            if (Result<> hr = m_out.Append(page.body, static_cast<std::size_t>(page.body_len)); !hr.Ok())
                return hr;
        }
        return {};
    }

    unsigned m_channels = 1;
    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    ogg_stream_state m_stream{};
    bool m_encoding = false;
    bool m_paging = false;
    std::optional<CommentChapters> m_chapters;
};

}  // namespace

Result<std::unique_ptr<AudioFileWriter>> OpenVorbisFile(const std::string& path, const AudioFormat& format,
                                                        const AudioFileTags& tags, FilePlace place,
                                                        const EncodingOptions&)
{
    return OpenedWriter<VorbisFileWriter>(path, place, format.rate, format.channels, tags);
}

}  // namespace engine
