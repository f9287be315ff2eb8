// M4B audiobooks: AAC-LC from FFmpeg's own encoder in the iPod flavour of
// MP4, with iTunes tags, the cover (the muxer's cover art, from a stream of
// one attached picture) and chapters. Every byte goes through a ByteFile, so
// the file is locked while it is written, and a failure of the disk is the
// writer's result rather than a message from FFmpeg.
//
// The speech is encoded on every core: runs of it by encoders of their own
// (EncodingRuns.h, AacRuns.h), whose packets go to the muxer in order, each
// at its place in the one track. AAC's frames hang on no frame before them
// but by the overlap of their transforms, which each run's encoder makes from
// the same samples as one encoder would, from its lead-in: so a join is where
// nothing is heard, and the track has the one priming the muxer's edit list
// says.
//
// An MP4 file plays only with its index, which the muxer writes after the
// audio, at the end. So that a disk that fills up still leaves a file that
// plays, room for that index is kept on the disk ahead of the audio: before
// each packet goes to the muxer, the room for it and for the index of all the
// packets so far is reserved, and when there is none the audio stops there
// and the index goes into the room kept.

#include "platform/base/OneLine.h"
#include "platform/base/Utf.h"
#include "engine/files/AacRuns.h"
#include "engine/files/EncodedFileWriter.h"
#include "engine/files/EncodingRuns.h"
#include "engine/files/FfmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

namespace engine {

namespace {

// The bytes FFmpeg gathers before it hands them to the file: few writes to
// the disk, little memory.
constexpr int kIoBufferBytes = 64 * 1024;

// The room kept for the index at the end, beyond the audio: the index of
// the tracks and the chapter track without their samples, with a wide margin
// (it takes about 1.5 KB); its entries for each packet of audio (its size,
// and its time and place where those change: 4 bytes and a few more); those
// for each tag and each chapter beside their text; and the step the room
// grows by, so that it is reserved once in hundreds of packets.
constexpr std::uint64_t kIndexBytes = 16 * 1024;
constexpr std::uint64_t kIndexBytesPerPacket = 8;
constexpr std::uint64_t kIndexBytesPerTag = 64;
constexpr std::uint64_t kIndexBytesPerChapter = 96;
constexpr std::uint64_t kRoomStep = 64 * 1024;

// The Nero chapter list that the muxer writes beside the chapter track gives
// each title one byte of length and cuts a longer one wherever the byte falls;
// a title cut here first ends on a whole character in both places.
constexpr std::size_t kMaxChapterTitleBytes = 255;

// FFmpeg reports what goes wrong on the standard error; this writer reports
// it as a result instead, so FFmpeg is kept silent and the command line clean.
void QuietFfmpeg()
{
    static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)quiet;
}

std::string TagText(std::u16string_view text)
{
    return Utf16ToUtf8(AsOneLine(text));
}

// At most `maxBytes` of UTF-8 `text`, ending before a character that would
// not fit whole.
std::string Utf8Prefix(std::string text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

class M4bFileWriter final : public EncodedFileWriter {
public:
    ~M4bFileWriter() override
    {
        (void)Close();
        FreeFfmpeg();
    }

    Result<> Open(const std::string& path, FilePlace place, unsigned rate, unsigned channels, const AudioFileTags& tags,
                  const EncodingOptions& encoding)
    {
        QuietFfmpeg();
        m_rate = rate;
        m_chapterTitles.reserve(tags.chapterTitles.size());
        for (const std::u16string& title : tags.chapterTitles) {
            m_chapterTitles.push_back(Utf8Prefix(TagText(title), kMaxChapterTitleBytes));
            // Each title is in the chapter track's sample and in the Nero list.
            m_textIndexBytes += kIndexBytesPerChapter + 2 * m_chapterTitles.back().size();
        }

        if (Result<> hr = SetUp(rate, channels, tags); !hr.Ok())
            return hr;
        if (Result<> hr = m_out.Create(path, place); !hr.Ok())
            return hr;
        Result<> hr = Start();
        if (!hr.Ok()) {
            FreeFfmpeg();  // before the file goes, so that nothing writes to it after
            m_out.Discard();
            return hr;
        }
        const auto packet = static_cast<std::uint64_t>(m_encoder->frame_size);
        const AacSettings settings{static_cast<int>(rate), static_cast<int>(channels)};
        m_runs = std::make_unique<RunEncoding<std::vector<AacPacket>>>(
            ShapeOfRuns(encoding, rate, channels, packet, kAacLeadInPackets * packet, kAacLeadOutPackets * packet),
            EncoderThreads(encoding), [settings](Run&& run) { return EncodeAacRun(settings, run); },
            [this](std::vector<AacPacket>&& packets) { return Mux(packets); });
        m_open = true;
        return {};
    }

    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (!m_status.Ok() || !m_open)
            return m_status;
        if (Result<> added = m_runs->Add(frames, frameCount); !added.Ok() && m_status.Ok())
            m_status = added;
        return m_status;
    }

private:
    void Finish() override
    {
        // The muxer leaves a track without samples out of the file, and
        // players take a file without one for no audio at all; a save stopped
        // before any speech gets a single silent frame instead.
        if (m_status.Ok() && m_runs->FramesAdded() == 0) {
            const std::vector<std::int16_t> silence(static_cast<std::size_t>(m_encoder->ch_layout.nb_channels));
            (void)Write(silence.data(), 1);
        }
        m_framesEncoded = m_runs->FramesAdded();
        // The last run ends the stream: what the encoder still holds, and the
        // last frame, which may be short.
        if (Result<> finished = m_runs->Finish(!m_status.Ok()); !finished.Ok() && m_status.Ok())
            m_status = finished;
        // A save stopped by a full disk still gets its index, in the room
        // kept for it, so that the audio before the stop plays; its failure
        // stays the writer's result.
        if (m_status.Ok() || m_outOfRoom) {
            Result<> ended = AddChapters();
            if (ended.Ok()) {
                const int written = av_write_trailer(m_format);
                if (written < 0)
                    ended = FfmpegError(written);
            }
            if (!ended.Ok() && m_status.Ok())
                m_status = ended;
        }
        FreeFfmpeg();
    }

    // The encoder and the muxer, made before the file is, so that a format
    // the encoder refuses leaves no file.
    Result<> SetUp(unsigned rate, unsigned channels, const AudioFileTags& tags)
    {
        if (channels != 1 && channels != 2)
            return Error{Failure::UnsupportedFormat};
        if (const int made = avformat_alloc_output_context2(&m_format, nullptr, "ipod", nullptr); made < 0)
            return FfmpegError(made);
        // The track's parameters (its AudioSpecificConfig, its priming) come
        // from an encoder opened as each run's is; it encodes nothing.
        Result<AVCodecContext*> encoder = OpenAacEncoder(
            {static_cast<int>(rate), static_cast<int>(channels)}, (m_format->oformat->flags & AVFMT_GLOBALHEADER) != 0);
        if (!encoder.Ok())
            return encoder.GetError();
        m_encoder = encoder.Value();
        m_stream = avformat_new_stream(m_format, nullptr);
        m_packet = av_packet_alloc();
        if (!m_stream || !m_packet)
            return Error{Failure::OutOfMemory};
        if (const int copied = avcodec_parameters_from_context(m_stream->codecpar, m_encoder); copied < 0)
            return FfmpegError(copied);
        m_stream->time_base = m_encoder->time_base;

        auto tag = [&](const char* key, const std::string& value) {
            if (!value.empty()) {
                av_dict_set(&m_format->metadata, key, value.c_str(), 0);
                m_textIndexBytes += kIndexBytesPerTag + value.size();
            }
        };
        tag("title", TagText(tags.title));
        tag("album", TagText(tags.album));
        tag("artist", TagText(tags.artist));
        tag("genre", TagText(tags.genre));
        tag("comment", TagText(tags.comment));
        // The track's number, and of how many: "3/13".
        if (tags.track > 0)
            tag("track", std::to_string(tags.track) +
                             (tags.trackTotal > 0 ? "/" + std::to_string(tags.trackTotal) : ""));
        if (tags.cover)
            return SetUpCover(tags.cover);
        return {};
    }

    // The cover goes in the index with the tags, from a stream that holds it
    // as its one picture; it is handed over once the header is written.
    Result<> SetUpCover(std::shared_ptr<const CoverImage> cover)
    {
        m_coverStream = avformat_new_stream(m_format, nullptr);
        if (!m_coverStream)
            return Error{Failure::OutOfMemory};
        m_coverStream->disposition |= AV_DISPOSITION_ATTACHED_PIC;
        m_coverStream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        m_coverStream->codecpar->codec_id = cover->mimeType == "image/png" ? AV_CODEC_ID_PNG : AV_CODEC_ID_MJPEG;
        m_coverStream->codecpar->width = static_cast<int>(cover->width);
        m_coverStream->codecpar->height = static_cast<int>(cover->height);
        m_textIndexBytes += kIndexBytesPerTag + cover->bytes.size();
        m_cover = std::move(cover);
        return {};
    }

    Result<> WriteCover()
    {
        AVPacket* picture = av_packet_alloc();
        if (!picture || av_new_packet(picture, static_cast<int>(m_cover->bytes.size())) < 0) {
            av_packet_free(&picture);
            return Error{Failure::OutOfMemory};
        }
        std::copy(m_cover->bytes.begin(), m_cover->bytes.end(), picture->data);
        picture->stream_index = m_coverStream->index;
        picture->flags |= AV_PKT_FLAG_KEY;
        picture->pts = picture->dts = 0;
        const int written = av_write_frame(m_format, picture);
        av_packet_free(&picture);
        return written < 0 ? FfmpegError(written) : m_status;
    }

    // Connects the muxer to the file and writes the header.
    Result<> Start()
    {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
        if (!buffer)
            return Error{Failure::OutOfMemory};
        m_io = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &M4bFileWriter::WritePacket,
                                  &M4bFileWriter::Seek);
        if (!m_io) {
            av_free(buffer);
            return Error{Failure::OutOfMemory};
        }
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // The muxer would otherwise hand over every packet of a few hundred
        // bytes as it comes; the buffer makes them one write in hundreds.
        m_format->flush_packets = 0;
        const int started = avformat_write_header(m_format, nullptr);
        if (!m_status.Ok())
            return m_status;
        if (started < 0)
            return FfmpegError(started);
        return m_cover ? WriteCover() : Result<>{};
    }

    // Writes a run's packets, in order, each at its place in the track.
    Result<> Mux(const std::vector<AacPacket>& packets)
    {
        for (const AacPacket& made : packets) {
            if (!m_status.Ok())
                return m_status;
            if (const int allocated = av_new_packet(m_packet, static_cast<int>(made.data.size())); allocated < 0)
                return Fail(allocated);
            std::copy(made.data.begin(), made.data.end(), m_packet->data);
            m_packet->pts = m_packet->dts = made.pts;
            m_packet->duration = made.duration;
            m_packet->flags |= AV_PKT_FLAG_KEY;
            if (Result<> kept = KeepRoomFor(*m_packet); !kept.Ok()) {
                av_packet_unref(m_packet);
                m_outOfRoom = true;
                return m_status = kept;
            }
            av_packet_rescale_ts(m_packet, m_encoder->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            const int written = av_write_frame(m_format, m_packet);
            av_packet_unref(m_packet);
            if (written < 0)
                return Fail(written);
            if (!m_status.Ok())
                return m_status;
            ++m_packetsWritten;
            m_audioEnd = std::max(m_audioEnd, made.pts + made.duration);
        }
        return m_status;
    }

    // Keeps room on the disk for `packet`, for what the muxer holds before
    // it, and for the index of all of them. Where the file system keeps no
    // room ahead, the file is written as it comes.
    Result<> KeepRoomFor(const AVPacket& packet)
    {
        if (!m_reserving)
            return {};
        // Where the muxer stands counts what its buffer still holds too.
        const auto end = static_cast<std::uint64_t>(avio_tell(m_format->pb)) + static_cast<std::uint64_t>(packet.size) +
                         kIndexBytes + m_textIndexBytes + (m_packetsWritten + 1) * kIndexBytesPerPacket;
        Result<bool> kept = m_out.Reserve(end + kRoomStep);
        // The last of the room goes packet by packet.
        if (!kept.Ok() && kept.GetError().failure == Failure::DiskFull)
            kept = m_out.Reserve(end);
        if (!kept.Ok())
            return kept.GetError();
        m_reserving = kept.Value();
        return {};
    }

    // Gives the muxer the chapters that have a start, just before the
    // trailer. FFmpeg's MP4 muxer (libavformat 59) writes its chapter track
    // at the header for the chapters it has then, with the times they have
    // then: times changed later would reach only the Nero list, not the
    // track that players and FFmpeg itself read. Chapters first given after
    // the header it writes whole in the trailer, so none is declared before.
    // That also leaves out the chapters the audio never reached, without
    // taking any out of the context again.
    Result<> AddChapters()
    {
        const std::size_t count = std::min(m_chapterTitles.size(), m_chapterStarts.size());
        if (count == 0)
            return {};
        auto** chapters = static_cast<AVChapter**>(av_calloc(count, sizeof(AVChapter*)));
        if (!chapters)
            return Error{Failure::OutOfMemory};
        // The context owns the list from here: avformat_free_context frees
        // each chapter, its metadata and the list, as far as it is filled.
        m_format->chapters = chapters;
        m_format->nb_chapters = 0;
        const AVRational timeBase{1, static_cast<int>(m_rate)};
        // A save stopped by a full disk ends with the last packet written.
        const std::int64_t end = m_outOfRoom ? std::min(m_audioEnd, static_cast<std::int64_t>(m_framesEncoded))
                                             : static_cast<std::int64_t>(m_framesEncoded);
        std::int64_t previous = 0;
        for (std::size_t i = 0; i < count; ++i) {
            auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
            if (!chapter)
                return Error{Failure::OutOfMemory};
            chapters[m_format->nb_chapters++] = chapter;
            chapter->id = static_cast<std::int64_t>(i);
            // In frames, exact: the muxer brings them to its own milliseconds.
            chapter->time_base = timeBase;
            // In order and within the audio, whatever the caller gave. The
            // muxer's chapter track shows its first chapter from the start of
            // the file, whatever its time, so the Nero list says so too.
            const std::int64_t given = std::min(static_cast<std::int64_t>(m_chapterStarts[i]), end);
            chapter->start = i == 0 ? 0 : std::max(given, previous);
            previous = chapter->start;
            // Every chapter gets a title, empty or not: the muxer writes no
            // sample for a chapter without one, which would shift the rest.
            if (av_dict_set(&chapter->metadata, "title", m_chapterTitles[i].c_str(), 0) < 0)
                return Error{Failure::OutOfMemory};
        }
        for (std::size_t i = 0; i < count; ++i)
            chapters[i]->end = i + 1 < count ? chapters[i + 1]->start : end;
        return {};
    }

    Result<> Fail(int code)
    {
        if (m_status.Ok())
            m_status = FfmpegError(code);
        return m_status;
    }

    // What FFmpeg's buffer hands on, written where the muxer stands; the
    // first failure to write is kept and refuses every write after it. (A
    // save stopped for want of room still writes its index into the room
    // kept.)
    static int WritePacket(void* opaque, std::uint8_t* data, int bytes)
    {
        auto* self = static_cast<M4bFileWriter*>(opaque);
        if (self->m_written.Ok())
            self->m_written = self->m_out.WriteAt(static_cast<std::uint64_t>(self->m_position), data,
                                                  static_cast<std::size_t>(bytes));
        if (!self->m_written.Ok()) {
            if (self->m_status.Ok())
                self->m_status = self->m_written;
            self->m_outOfRoom = false;  // the index would not reach the disk either
            return AVERROR(EIO);
        }
        self->m_position += bytes;
        return bytes;
    }

    // The muxer goes back to fill in the sizes of what it has written.
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* self = static_cast<M4bFileWriter*>(opaque);
        const auto size = static_cast<std::int64_t>(self->m_out.Size());
        std::int64_t position = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return size;
        case SEEK_SET: position = offset; break;
        case SEEK_CUR: position = self->m_position + offset; break;
        case SEEK_END: position = size + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (position < 0)
            return AVERROR(EINVAL);
        self->m_position = position;
        return position;
    }

    void FreeFfmpeg()
    {
        m_runs.reset();  // its threads first: what they deliver goes to the muxer
        if (m_format) {
            m_format->pb = nullptr;
            avformat_free_context(m_format);  // with its streams, tags and chapters
            m_format = nullptr;
        }
        if (m_io) {
            av_freep(&m_io->buffer);  // FFmpeg may have replaced the one it was given
            avio_context_free(&m_io);
        }
        avcodec_free_context(&m_encoder);
        av_packet_free(&m_packet);
    }

    AVCodecContext* m_encoder = nullptr;
    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;  // the format's
    AVStream* m_coverStream = nullptr;  // likewise; none without a cover
    std::shared_ptr<const CoverImage> m_cover;
    AVIOContext* m_io = nullptr;
    AVPacket* m_packet = nullptr;  // the muxer's
    std::uint64_t m_framesEncoded = 0;  // known once the speech has ended
    std::uint64_t m_packetsWritten = 0;  // handed to the muxer
    std::int64_t m_audioEnd = 0;         // in frames: where the last of them ends
    std::uint64_t m_textIndexBytes = 0;  // what the tags and chapters add to the index
    bool m_reserving = true;             // until the file system turns out to keep no room ahead
    bool m_outOfRoom = false;            // the audio stopped where the room ran out
    std::vector<std::string> m_chapterTitles;  // UTF-8
    std::int64_t m_position = 0;  // where the muxer writes next
    Result<> m_written;  // the first failure to write, if any
    // Last: destroyed first, as what its threads deliver goes to the rest.
    std::unique_ptr<RunEncoding<std::vector<AacPacket>>> m_runs;
};

}  // namespace

Result<std::unique_ptr<AudioFileWriter>> OpenM4bFile(const std::string& path, const AudioFormat& format,
                                                     const AudioFileTags& tags, FilePlace place,
                                                     const EncodingOptions& encoding)
{
    return OpenedWriter<M4bFileWriter>(path, place, format.rate, format.channels, tags, encoding);
}

}  // namespace engine
