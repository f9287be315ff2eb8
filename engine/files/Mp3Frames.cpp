/*
 * Cuts an MP3 encoder's bytes into whole frames and rearranges them so that runs encoded apart can
 * follow one another as one stream. TakeMp3Frames notes where a frame's main data begins and how
 * long it is; from that, KeepMp3Frames works out which earlier bytes the kept frames still refer
 * to and how much room the last one leaves. PutReservoirAtEnd then places those bytes at the end
 * of the frame that comes before them in the file. Mp3SeekPoints and LameCrc gather figures as
 * frames are written, and FillMp3Tag finally stores them in the tag frame.
 */
#include "engine/files/Mp3Frames.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace engine {

namespace {

// Both tables stop at index 14, as ReadMp3Header refuses 15, and also 0, which gives no rate to
// work out a length from.
constexpr std::array<unsigned, 15> kMpeg1Kbps = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<unsigned, 15> kMpeg2Kbps = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

std::size_t FrameLength(bool mpeg1, unsigned bitrateIndex, unsigned rate, bool padding)
{
    const unsigned kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex];
    // The division rounds down and the padding bit adds one byte: MPEG-2 at 48 kbit/s and 22050 Hz
    // gives 72000 * 48 / 22050 = 156 bytes, or 157 padded.
    return (mpeg1 ? 144000u : 72000u) * kbps / rate + (padding ? 1 : 0);
}

// Reads the side information's bits, most significant first.
class Bits {
public:
    explicit Bits(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    unsigned Take(unsigned count)
    {
        unsigned value = 0;
        for (unsigned i = 0; i < count; ++i, ++m_at) {
            const std::size_t byte = m_at / 8;
            // Past the end the bits read as zero, so a short span never causes a read out of
            // bounds.
            const unsigned bit = byte < m_bytes.size() ? (m_bytes[byte] >> (7 - m_at % 8)) & 1u : 0u;
            value = value << 1 | bit;
        }
        return value;
    }
    void Skip(unsigned count) { m_at += count; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

// The caller must have made sure that `bytes` reaches `at + width`, and must limit the value
// itself: higher bytes are dropped silently.
void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

const std::array<std::uint16_t, 256>& CrcTable()
{
    // Built on first use, which the language makes safe when several threads get here at once.
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> made{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned crc = i;
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
            made[i] = static_cast<std::uint16_t>(crc);
        }
        return made;
    }();
    return table;
}

}  // namespace

std::optional<Mp3Header> ReadMp3Header(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const unsigned version = (bytes[1] >> 3) & 3;  // 0: MPEG-2.5, 2: MPEG-2, 3: MPEG-1
    const unsigned layer = (bytes[1] >> 1) & 3;    // 1: Layer III
    const bool crc = (bytes[1] & 1) == 0;
    const unsigned bitrateIndex = bytes[2] >> 4;
    const unsigned rateIndex = (bytes[2] >> 2) & 3;
    const bool padding = (bytes[2] >> 1) & 1;
    const bool mono = (bytes[3] >> 6) == 3;
    // This must come before the tables are used: version 1 has only zero rates, which FrameLength
    // would divide by, and index 15 lies outside the bit rate tables.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    constexpr std::array<std::array<unsigned, 3>, 4> kRates = {
        {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}}};
    Mp3Header header;
    header.mpeg1 = version == 3;
    header.bitrateIndex = bitrateIndex;
    header.rate = kRates[version][rateIndex];
    header.channels = mono ? 1 : 2;
    header.length = FrameLength(header.mpeg1, bitrateIndex, header.rate, padding);
    const std::size_t sideInfo = header.mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    header.mainStart = 4 + (crc ? 2 : 0) + sideInfo;
    header.samples = header.mpeg1 ? 1152 : 576;
    // A header accepted here leaves at least one byte of main data area, so later subtractions of
    // `mainStart` from the frame's size cannot wrap.
    if (header.length <= header.mainStart)
        return std::nullopt;
    return header;
}

// Stops at the first incomplete frame or at bytes that are no header, and leaves the rest in
// `bytes`. The caller appends more and calls again; EncodeMp3Run takes anything left after the
// flush as a failure.
std::vector<Mp3Frame> TakeMp3Frames(std::vector<std::uint8_t>& bytes)
{
    std::vector<Mp3Frame> frames;
    std::size_t at = 0;
    while (const std::optional<Mp3Header> header = ReadMp3Header(std::span(bytes).subspan(at))) {
        if (at + header->length > bytes.size())
            break;
        Mp3Frame frame;
        frame.bytes.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + header->length));
        // The side information: main_data_begin, the private bits, in
        // MPEG-1 the scale factors' selection, then for each granule and
        // channel its part2_3_length (the bits of its scale factors and
        // codes) among fields of a fixed width.
        Bits bits(std::span(frame.bytes).subspan(header->mainStart - (header->mpeg1 ? (header->channels == 1 ? 17 : 32)
                                                                                     : (header->channels == 1 ? 9 : 17))));
        std::size_t dataBits = 0;
        // The widths add up to the side information's size: in MPEG-1 mono 9 + 5 + 4 + 2 * 59 =
        // 136 bits, or 17 bytes; in MPEG-2 mono 8 + 1 + 63 = 72 bits, or 9 bytes.
        if (header->mpeg1) {
            frame.mainDataBegin = bits.Take(9);
            bits.Skip(header->channels == 1 ? 5 : 3);
            bits.Skip(4 * header->channels);
            for (unsigned granule = 0; granule < 2; ++granule)
                for (unsigned channel = 0; channel < header->channels; ++channel) {
                    dataBits += bits.Take(12);
                    bits.Skip(59 - 12);
                }
        } else {
            frame.mainDataBegin = bits.Take(8);
            bits.Skip(header->channels == 1 ? 1 : 2);
            for (unsigned channel = 0; channel < header->channels; ++channel) {
                dataBits += bits.Take(12);
                bits.Skip(63 - 12);
            }
        }
        frame.mainDataBytes = (dataBits + 7) / 8;
        frames.push_back(std::move(frame));
        at += header->length;
    }
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(at));
    return frames;
}

// `frames` must have come from TakeMp3Frames, as their headers are read again unchecked, and must
// still hold those before `first`, whose main data the kept ones may use. The kept frames are
// moved out. With two areas of 100 bytes, `first` 1, a mainDataBegin of 30 and 110 bytes of main
// data, the data spans 70 to 180: the reservoir is the 30 bytes from 70, and 20 are free at the
// end.
Mp3Run KeepMp3Frames(std::vector<Mp3Frame>& frames, std::size_t first, std::size_t past)
{
    Mp3Run run;
    past = std::min(past, frames.size());
    if (first >= past)
        return run;
    // Where each frame's main data area starts in the stream of all the areas.
    std::vector<std::size_t> areaStart(past + 1, 0);
    std::vector<std::size_t> mainStart(past, 0);
    for (std::size_t i = 0; i < past; ++i) {
        mainStart[i] = ReadMp3Header(frames[i].bytes)->mainStart;
        areaStart[i + 1] = areaStart[i] + frames[i].bytes.size() - mainStart[i];
    }
    std::size_t earliest = areaStart[first];
    std::size_t latest = 0;  // where the last byte any of them uses ends
    for (std::size_t i = first; i < past; ++i) {
        // mainDataBegin counts back over main data areas only, without headers and side
        // information, hence the positions in the joined areas. It is held at 0 where it points
        // before the first frame.
        const std::size_t begins = areaStart[i] - std::min(areaStart[i], frames[i].mainDataBegin);
        earliest = std::min(earliest, begins);
        latest = std::max(latest, begins + frames[i].mainDataBytes);
    }
    // The bytes before the first frame kept that the frames kept take.
    for (std::size_t at = earliest; at < areaStart[first]; ++at) {
        // The last area that starts at or before `at`. The range searched includes
        // areaStart[first], which is greater than `at`, so the frame found is always one before
        // `first`.
        const std::size_t i = static_cast<std::size_t>(
            std::upper_bound(areaStart.begin(), areaStart.begin() + static_cast<long>(first) + 1, at) - areaStart.begin() - 1);
        run.reservoir.push_back(frames[i].bytes[mainStart[i] + (at - areaStart[i])]);
    }
    const std::size_t lastArea = areaStart[past] - areaStart[past - 1];
    // Limited to the last frame's own area, since PutReservoirAtEnd writes into that frame alone.
    run.freeAtEnd = std::min(lastArea, areaStart[past] - std::min(areaStart[past], latest));
    run.frames.assign(std::make_move_iterator(frames.begin() + static_cast<long>(first)),
                      std::make_move_iterator(frames.begin() + static_cast<long>(past)));
    return run;
}

// On false `last` is unchanged, so the caller can still write it as it was and encode the next run
// without a reservoir.
bool PutReservoirAtEnd(Mp3Frame& last, std::size_t freeAtEnd, std::span<const std::uint8_t> reservoir)
{
    if (reservoir.empty())
        return true;
    const std::optional<Mp3Header> header = ReadMp3Header(last.bytes);
    if (!header)
        return false;
    if (reservoir.size() > freeAtEnd) {
        // The next bit rate whose frame is large enough; the padding bit goes.
        std::optional<unsigned> index;
        for (unsigned i = header->bitrateIndex + 1; i < 15 && !index; ++i) {
            const std::size_t length = FrameLength(header->mpeg1, i, header->rate, false);
            // The first test keeps the unsigned difference from wrapping. For 60 bytes with 20
            // free in a 156-byte MPEG-2 frame at 22050 Hz, 56 kbit/s (182 bytes) offers only 46,
            // so 64 kbit/s (208 bytes) is taken, with 72.
            if (length > header->length && freeAtEnd + (length - header->length) >= reservoir.size())
                index = i;
        }
        if (!index)
            return false;
        // Only the bit rate and padding bits change; the sample rate and private bits stay. The
        // length below must be worked out without padding to agree with this header.
        last.bytes[2] = static_cast<std::uint8_t>((*index << 4) | (last.bytes[2] & 0x0C) | (last.bytes[2] & 0x01));
        last.bytes.resize(FrameLength(header->mpeg1, *index, header->rate, false), 0);
    }
    // The bytes must end exactly where the frame does, because the next frame's mainDataBegin,
    // which is not rewritten, counts back from there.
    std::copy(reservoir.begin(), reservoir.end(), last.bytes.end() - static_cast<long>(reservoir.size()));
    return true;
}

// Passing the result of one call into the next gives the same value as one call over all the
// bytes, which lets AppendFrames go frame by frame.
std::uint16_t LameCrc(std::span<const std::uint8_t> bytes, std::uint16_t crc)
{
    const auto& table = CrcTable();
    for (const std::uint8_t byte : bytes)
        crc = static_cast<std::uint16_t>((crc >> 8) ^ table[(crc ^ byte) & 0xFF]);
    return crc;
}

// Must be called once for each frame, in order. Entry k of m_offsets is the offset of frame k *
// m_step, and thinning keeps that true: at a step of 1, frames 0 to 999 shrink to the 500 even
// ones, and frame 1000 comes next as entry 500.
void Mp3SeekPoints::Add(std::uint64_t byteOffset)
{
    constexpr std::size_t kMostPoints = 1000;
    if (m_frames % m_step == 0) {
        m_offsets.push_back(byteOffset);
        if (m_offsets.size() >= kMostPoints) {
            // Every other one goes, and the step doubles.
            for (std::size_t i = 0; 2 * i < m_offsets.size(); ++i)
                m_offsets[i] = m_offsets[2 * i];
            m_offsets.resize((m_offsets.size() + 1) / 2);
            m_step *= 2;
        }
    }
    ++m_frames;
}

std::vector<std::uint8_t> Mp3SeekPoints::Table(std::uint64_t totalBytes) const
{
    std::vector<std::uint8_t> table(100, 0);
    if (m_offsets.empty() || totalBytes == 0)
        return table;
    // Entry i is the place of the frame i percent of the way through, taken from the recorded
    // point at or before it, in 256ths of the stream. An offset halfway through `totalBytes` gives
    // 128, so both must be measured from the same start.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint64_t frame = i * m_frames / 100;
        const std::uint64_t offset = m_offsets[std::min<std::size_t>(frame / m_step, m_offsets.size() - 1)];
        table[i] = static_cast<std::uint8_t>(std::min<std::uint64_t>(255, offset * 256 / totalBytes));
    }
    return table;
}

bool FillMp3Tag(std::vector<std::uint8_t>& tag, const Mp3StreamFigures& figures)
{
    const std::optional<Mp3Header> header = ReadMp3Header(tag);
    if (!header)
        return false;
    // The Xing tag starts the main data area; LAME's own follows its 120 bytes.
    const std::size_t xing = header->mainStart;
    // The size is tested first, so that neither the comparison nor the writes below, the last of
    // which ends at byte 156, leave the buffer.
    if (tag.size() < xing + 156 || (std::memcmp(&tag[xing], "Xing", 4) != 0 && std::memcmp(&tag[xing], "Info", 4) != 0))
        return false;
    PutBigEndian(tag, xing + 8, std::min<std::uint64_t>(figures.frames, 0xFFFFFFFF), 4);
    PutBigEndian(tag, xing + 12, std::min<std::uint64_t>(figures.bytes, 0xFFFFFFFF), 4);
    std::copy(figures.table.begin(), figures.table.begin() + std::min<std::size_t>(100, figures.table.size()),
              tag.begin() + static_cast<long>(xing + 16));
    // The encoder's delay (12 bits, kept) and its padding (12 bits).
    const std::uint32_t padding = std::min<std::uint32_t>(figures.padding, 0xFFF);
    // The two values share this byte: its high half is the end of the delay and must survive. A
    // padding of 1105 (0x451) puts 4 in the low half and 0x51 in the next byte.
    tag[xing + 142] = static_cast<std::uint8_t>((tag[xing + 142] & 0xF0) | (padding >> 8));
    tag[xing + 143] = static_cast<std::uint8_t>(padding & 0xFF);
    PutBigEndian(tag, xing + 148, std::min<std::uint64_t>(figures.bytes, 0xFFFFFFFF), 4);
    PutBigEndian(tag, xing + 152, figures.musicCrc, 2);
    // Has to be the last write, as this checksum covers everything in the frame before it,
    // including the fields just filled in.
    PutBigEndian(tag, xing + 154, LameCrc(std::span(tag).first(xing + 154)), 2);
    return true;
}

}  // namespace engine
