// Ogg Opus files: libopus encodes, at about 24 kbit/s a channel, which keeps
// speech clear at a fourteenth of the size of 16-bit PCM at 22 kHz, at its
// lowest complexity (the encoder's own choice of mode beats forcing speech
// mode, which is several times slower); libogg makes the pages.
//
// The speech is encoded on every core, in runs that encoders of their own
// make (EncodingRuns.h), their packets put one after another into the one
// logical stream, with one pre-skip and granule positions that go on across
// the joins. Opus runs at 48 kHz: each run is brought to it by libsoxr, from
// its lead-in on, beside the others, and a run starts where both rates stand
// on a whole sample (packets are 120 ms, a whole number of samples at every
// rate offered). Opus predicts a frame's band energies from the frame before,
// which at a join is another encoder's; but the run's encoder comes to the
// join in the state that encoder left, by its lead-in, and the prediction
// across a join measured well within the codec's own noise (a sine joined
// every 6 s), where a first packet made without prediction
// (OPUS_SET_PREDICTION_DISABLED) costs more than it mends.

#include "engine/files/ChapterMarks.h"
#include "engine/files/EncodedFileWriter.h"
#include "engine/files/EncodingRuns.h"
#include "engine/files/VorbisComments.h"

#include <ogg/ogg.h>
#include <opus/opus.h>
#include <soxr.h>

#include <cstring>
#include <optional>

namespace engine {

namespace {

constexpr opus_int32 kRate = 48000;
constexpr opus_int32 kBitsPerSecondPerChannel = 24000;
constexpr opus_int32 kComplexity = 0;
// The longest packets cost the least per second: libopus looks up the
// processor's features for every packet it makes, which is slow in a virtual
// machine. A 120 ms packet holds six 20 ms frames coded as two 60 ms packets
// would hold them, and decodes to the same samples; every Opus decoder takes
// packets this long, and a file is never played live.
constexpr int kPacketMs = 120;
constexpr int kPacketFrames = kRate * kPacketMs / 1000;
constexpr std::size_t kMostPacketBytes = 8192;
// A run's encoder's lead-in (its state at the join) and lead-out (its lookahead).
constexpr std::uint64_t kLeadInPackets = 2;
constexpr std::uint64_t kLeadOutPackets = 1;

struct OpusPacket {
    std::vector<unsigned char> bytes;
};

struct OpusSettings {
    unsigned rate = kRate;  // of the speech given
    int channels = 1;
};

// A run's packets, and for the last run where the speech ends, in samples at
// 48 kHz from the start of the stream.
struct EncodedOpusRun {
    std::vector<OpusPacket> packets;
    std::uint64_t end = 0;
};

// `input` (interleaved) at 48 kHz, to its end: libsoxr's samples stand where
// the input's time puts them, from the first.
Result<std::vector<opus_int16>> At48kHz(const OpusSettings& settings, const std::vector<std::int16_t>& input)
{
    if (settings.rate == static_cast<unsigned>(kRate))
        return std::vector<opus_int16>(input.begin(), input.end());
    soxr_error_t error = nullptr;
    // No dither, as the voice's own conversion: the same speech gives the same samples.
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_t resampler = soxr_create(settings.rate, kRate, static_cast<unsigned>(settings.channels), &error, &io,
                                   &quality, nullptr);
    if (error || !resampler)
        return Error{Failure::OutOfMemory};
    const auto channels = static_cast<std::size_t>(settings.channels);
    const std::size_t frames = input.size() / channels;
    // Room for the run at 48 kHz and the converter's delay; it grows by that
    // margin again where more comes, rather than doubling a run's memory.
    constexpr std::size_t kMargin = 8192;
    std::vector<opus_int16> out((frames * kRate / settings.rate + kMargin) * channels);
    std::size_t made = 0;
    std::size_t used = 0;
    for (bool ending = false;;) {
        std::size_t consumed = 0;
        std::size_t produced = 0;
        if (out.size() < (made + kMargin / 8) * channels)
            out.resize(out.size() + kMargin * channels);
        // A null input tells the converter that the input has ended.
        // The input goes in a second at a time: the converter keeps what it
        // is given in buffers of its own, which would otherwise hold the
        // whole run again.
        const std::size_t given = ending ? 0 : std::min<std::size_t>(frames - used, settings.rate);
        error = soxr_process(resampler, ending ? nullptr : input.data() + used * channels, given, &consumed,
                             out.data() + made * channels, out.size() / channels - made, &produced);
        if (error)
            break;
        used += consumed;
        made += produced;
        if (ending && produced == 0)
            break;
        ending = ending || used == frames;
    }
    soxr_delete(resampler);
    if (error)
        return Error{Failure::Failed};
    out.resize(made * channels);
    return out;
}

// An encoder as every one of a file is set, or null.
OpusEncoder* MakeEncoder(const OpusSettings& settings)
{
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(kRate, settings.channels, OPUS_APPLICATION_AUDIO, &error);
    if (!encoder || error != OPUS_OK)
        return nullptr;
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(kBitsPerSecondPerChannel * settings.channels));
    opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(kComplexity));
    return encoder;
}

// The encoder's lookahead: the pre-skip of the stream.
int Lookahead(const OpusSettings& settings)
{
    OpusEncoder* encoder = MakeEncoder(settings);
    if (!encoder)
        return -1;
    opus_int32 lookahead = 0;
    opus_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD(&lookahead));
    opus_encoder_destroy(encoder);
    return lookahead;
}

// The packets of `run` that are the run's own. The last run goes on with
// silence until the decoder has given out its last sample past the pre-skip.
Result<EncodedOpusRun> EncodeOpusRun(const OpusSettings& settings, int preSkip, const Run& run)
{
    Result<std::vector<opus_int16>> samples = At48kHz(settings, run.input);
    if (!samples.Ok())
        return samples.GetError();
    const std::vector<opus_int16>& input = samples.Value();
    OpusEncoder* encoder = MakeEncoder(settings);
    if (!encoder)
        return Error{Failure::OutOfMemory};
    const auto channels = static_cast<std::size_t>(settings.channels);
    const std::size_t inputFrames = input.size() / channels;
    const std::uint64_t packetInput = settings.rate * kPacketMs / 1000;  // a packet's frames at the speech's rate
    const std::size_t first = static_cast<std::size_t>((run.start - run.inputStart) / packetInput);
    const std::size_t past =
        run.last ? (inputFrames + static_cast<std::size_t>(preSkip) + kPacketFrames - 1) / kPacketFrames
                 : static_cast<std::size_t>((run.end - run.inputStart) / packetInput);
    EncodedOpusRun result;
    result.end = run.inputStart / packetInput * kPacketFrames + inputFrames;
    std::vector<OpusPacket>& kept = result.packets;
    std::vector<opus_int16> frame(kPacketFrames * channels);
    unsigned char bytes[kMostPacketBytes];
    Result<> status;
    for (std::size_t packet = 0; packet < past; ++packet) {
        const std::size_t at = packet * kPacketFrames;
        const std::size_t count = at < inputFrames ? std::min<std::size_t>(kPacketFrames, inputFrames - at) : 0;
        std::fill(frame.begin(), frame.end(), 0);
        std::copy(input.begin() + static_cast<long>(at * channels),
                  input.begin() + static_cast<long>((at + count) * channels), frame.begin());
        const opus_int32 made = opus_encode(encoder, frame.data(), kPacketFrames, bytes, sizeof bytes);
        if (made < 0) {
            status = Error{Failure::Failed};
            break;
        }
        if (packet >= first)
            kept.push_back({std::vector<unsigned char>(bytes, bytes + made)});
    }
    opus_encoder_destroy(encoder);
    if (!status.Ok())
        return status.GetError();
    return result;
}

void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The identification header (RFC 7845, 5.1): channel mapping family 0.
std::vector<unsigned char> OpusHead(int channels, int preSkip)
{
    std::vector<unsigned char> head = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, static_cast<unsigned char>(channels)};
    PutLittleEndian(head, static_cast<std::uint32_t>(preSkip), 2);
    // The rate the stream was encoded from, which players that heed it
    // (libsndfile) decode at: 48 kHz, as the files always said.
    PutLittleEndian(head, kRate, 4);
    PutLittleEndian(head, 0, 2);  // no output gain
    head.push_back(0);
    return head;
}

// The comment header (RFC 7845, 5.2).
std::vector<unsigned char> OpusTags(const std::vector<std::pair<std::string, std::string>>& comments)
{
    std::vector<unsigned char> tags = {'O', 'p', 'u', 's', 'T', 'a', 'g', 's'};
    const std::string vendor = opus_get_version_string();
    PutLittleEndian(tags, static_cast<std::uint32_t>(vendor.size()), 4);
    tags.insert(tags.end(), vendor.begin(), vendor.end());
    PutLittleEndian(tags, static_cast<std::uint32_t>(comments.size()), 4);
    for (const auto& [name, value] : comments) {
        PutLittleEndian(tags, static_cast<std::uint32_t>(name.size() + 1 + value.size()), 4);
        tags.insert(tags.end(), name.begin(), name.end());
        tags.push_back('=');
        tags.insert(tags.end(), value.begin(), value.end());
    }
    return tags;
}

class OpusFileWriter final : public EncodedFileWriter {
public:
    ~OpusFileWriter() override
    {
        (void)Close();
        m_runs.reset();
        if (m_streamMade)
            ogg_stream_clear(&m_stream);
    }

    Result<> Open(const std::string& path, FilePlace place, unsigned rate, unsigned channels, const AudioFileTags& tags,
                  const EncodingOptions& encoding)
    {
        // A packet is a whole number of samples at the speech's rate.
        if (rate == 0 || rate * kPacketMs % 1000 != 0 || channels < 1 || channels > 2)
            return Error{Failure::UnsupportedFormat};
        m_rate = rate;
        const OpusSettings settings{rate, static_cast<int>(channels)};
        m_preSkip = Lookahead(settings);
        if (m_preSkip < 0)
            return Error{Failure::UnsupportedFormat};
        auto comments = VorbisComments(tags);
        m_chapters.emplace(tags.chapterTitles.size(), comments);
        // The cover last, so that the chapters' times are found within the
        // header's first bytes.
        if (tags.cover)
            comments.push_back(CoverComment(*tags.cover));

        if (Result<> hr = m_out.Create(path, place); !hr.Ok())
            return hr;
        if (ogg_stream_init(&m_stream, static_cast<int>(OggSerialNumber(tags))) != 0) {
            m_out.Discard();
            return Error{Failure::OutOfMemory};
        }
        m_streamMade = true;
        // Each header ends a page of its own, before any audio.
        Result<> hr = Put(OpusHead(static_cast<int>(channels), m_preSkip), 0, true, false);
        if (hr.Ok())
            hr = Put(OpusTags(comments), 0, false, false);
        if (hr.Ok())
            hr = Pages(true);
        if (!hr.Ok()) {
            m_out.Discard();
            return hr;
        }
        const std::uint64_t packetInput = rate * kPacketMs / 1000;
        const int preSkip = m_preSkip;
        m_runs = std::make_unique<RunEncoding<EncodedOpusRun>>(
            ShapeOfRuns(encoding, rate, channels, packetInput, kLeadInPackets * packetInput,
                        kLeadOutPackets * packetInput),
            EncoderThreads(encoding), [settings, preSkip](Run&& run) { return EncodeOpusRun(settings, preSkip, run); },
            [this](EncodedOpusRun&& run) { return Join(run); });
        m_open = true;
        return {};
    }

    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (!m_status.Ok())
            return m_status;
        m_chapters->Count(frameCount);
        if (Result<> added = m_runs->Add(frames, frameCount); !added.Ok() && m_status.Ok())
            m_status = added;
        return m_status;
    }

private:
    void Finish() override
    {
        if (Result<> finished = m_runs->Finish(!m_status.Ok()); !finished.Ok() && m_status.Ok())
            m_status = finished;
        // The last packet ends the stream; its granule position says where
        // the speech ends, so that a decoder drops the silence after it.
        if (m_status.Ok() && m_last)
            m_status = Put(*m_last, static_cast<std::uint64_t>(m_preSkip) + m_end, false, true);
        if (m_status.Ok())
            m_status = Pages(true);
        if (m_status.Ok())
            m_status = m_chapters->WriteInto(m_out, CommentContainer::Ogg, m_chapterStarts, m_rate);
    }

    // A run's packets go on the stream; the last is held back, as the
    // stream's last packet is marked so.
    Result<> Join(EncodedOpusRun& run)
    {
        m_end = run.end;
        for (OpusPacket& packet : run.packets) {
            if (m_last) {
                m_granule += kPacketFrames;
                if (Result<> put = Put(*m_last, m_granule, false, false); !put.Ok())
                    return m_status = put;
            }
            m_last = std::move(packet.bytes);
        }
        if (Result<> written = Pages(false); !written.Ok())
            return m_status = written;
        return m_status;
    }

    Result<> Put(std::vector<unsigned char> bytes, std::uint64_t granule, bool first, bool last)
    {
        ogg_packet packet{};
        packet.packet = bytes.data();
        packet.bytes = static_cast<long>(bytes.size());
        packet.b_o_s = first ? 1 : 0;
        packet.e_o_s = last ? 1 : 0;
        packet.granulepos = static_cast<ogg_int64_t>(granule);
        packet.packetno = m_packets++;
        if (ogg_stream_packetin(&m_stream, &packet) != 0)
            return Error{Failure::OutOfMemory};
        return first ? Pages(true) : Result<>{};
    }

    // Writes the pages complete so far, or with `flush` every packet put.
    Result<> Pages(bool flush)
    {
        ogg_page page;
        while (flush ? ogg_stream_flush(&m_stream, &page) : ogg_stream_pageout(&m_stream, &page)) {
            if (Result<> hr = m_out.Append(page.header, static_cast<std::size_t>(page.header_len)); !hr.Ok())
                return hr;
            if (Result<> hr = m_out.Append(page.body, static_cast<std::size_t>(page.body_len)); !hr.Ok())
                return hr;
        }
        return {};
    }

    ogg_stream_state m_stream{};
    bool m_streamMade = false;
    ogg_int64_t m_packets = 0;
    int m_preSkip = 0;
    std::uint64_t m_granule = 0;  // of the last packet put: the pre-skip and the frames before
    std::uint64_t m_end = 0;      // where the speech ends at 48 kHz, as the last run says
    std::optional<std::vector<unsigned char>> m_last;
    std::optional<CommentChapters> m_chapters;
    // Last: destroyed first, as what its threads deliver goes to the rest.
    std::unique_ptr<RunEncoding<EncodedOpusRun>> m_runs;
};

}  // namespace

Result<std::unique_ptr<AudioFileWriter>> OpenOpusFile(const std::string& path, const AudioFormat& format,
                                                      const AudioFileTags& tags, FilePlace place,
                                                      const EncodingOptions& encoding)
{
    return OpenedWriter<OpusFileWriter>(path, place, format.rate, format.channels, tags, encoding);
}

}  // namespace engine
