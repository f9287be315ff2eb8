#pragma once
// The frames of MPEG audio Layer III as LAME writes them, for a stream joined
// from runs that encoders of their own made (EncodingRuns.h), and the one
// Xing and LAME tag of such a stream.
//
// A Layer III frame's main data (its scale factors and Huffman codes) need not
// lie in the frame: it may begin up to main_data_begin bytes before the
// frame's side information ends, in the room earlier frames left (the bit
// reservoir), counting only the frames' main data areas. The first frames
// kept of a run may take bytes from the frames of its lead-in, which are
// dropped; those bytes are put at the end of the last frame of the run before,
// in the room its frames left, which is made large enough by giving that frame
// a higher bit rate where it is not.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace engine {

// What a frame's header says.
struct Mp3Header {
    bool mpeg1 = false;       // else MPEG-2 or 2.5 (the low rates)
    unsigned bitrateIndex = 0;
    unsigned rate = 0;
    unsigned channels = 1;
    std::size_t length = 0;    // of the whole frame, in bytes
    std::size_t mainStart = 0; // where its main data area starts within the frame
    std::size_t samples = 0;   // frames of audio it holds: 1152 or 576
};

// The header at the start of `bytes`, if that is a Layer III frame's.
std::optional<Mp3Header> ReadMp3Header(std::span<const std::uint8_t> bytes);

// A frame, and the geometry of its main data.
struct Mp3Frame {
    std::vector<std::uint8_t> bytes;
    std::size_t mainDataBegin = 0;  // bytes of earlier frames' areas its data begins in
    std::size_t mainDataBytes = 0;  // the length of its data
};

// Cuts the whole frames off the start of `bytes` (an encoder's output so
// far), leaving what begins an unfinished frame. Bytes that begin no frame
// are kept as they are, to be refused with the rest.
std::vector<Mp3Frame> TakeMp3Frames(std::vector<std::uint8_t>& bytes);

// The frames kept of a run, as they are joined: the frames, the main data they
// take from before the first of them, and the room left after the last byte
// used at the end of the last frame's area.
struct Mp3Run {
    std::vector<Mp3Frame> frames;
    std::vector<std::uint8_t> reservoir;
    std::size_t freeAtEnd = 0;
};

// The run of `frames[first, past)` of one encoder's stream.
Mp3Run KeepMp3Frames(std::vector<Mp3Frame>& frames, std::size_t first, std::size_t past);

// Puts `reservoir` (the next run's) at the end of the main data area of
// `last` (the last frame of the run before, with `freeAtEnd` unused bytes at
// the end of its area), at a higher bit rate where the room is too small.
// False where no bit rate leaves room enough: the next run must then be
// encoded without taking from before it.
bool PutReservoirAtEnd(Mp3Frame& last, std::size_t freeAtEnd, std::span<const std::uint8_t> reservoir);

// The CRC-16 of the LAME tag (polynomial 0x8005, reflected, from 0).
std::uint16_t LameCrc(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);

// Where in a stream every hundredth of it starts, for the tag's table of
// contents, kept in bounded room: the byte where each of every `step`-th
// frame starts, the step doubling as the stream grows.
class Mp3SeekPoints {
public:
    void Add(std::uint64_t byteOffset);
    // The 100 entries: each hundredth's offset as 256ths of `totalBytes`.
    std::vector<std::uint8_t> Table(std::uint64_t totalBytes) const;
    std::uint64_t Frames() const { return m_frames; }

private:
    std::vector<std::uint64_t> m_offsets;
    std::uint64_t m_step = 1;
    std::uint64_t m_frames = 0;
};

// The stream's figures a Xing and LAME tag gives.
struct Mp3StreamFigures {
    std::uint64_t frames = 0;        // of audio, after the tag's own
    std::uint64_t bytes = 0;         // from the tag's frame to the end of the last
    std::vector<std::uint8_t> table; // 100 entries
    std::uint32_t padding = 0;       // frames of audio the encoder added at the end
    std::uint16_t musicCrc = 0;      // of every byte after the tag's frame
};

// `tag` (a frame LAME made with its Xing and LAME tag) with the figures of
// the whole stream in place; false where `tag` is no such frame.
bool FillMp3Tag(std::vector<std::uint8_t>& tag, const Mp3StreamFigures& figures);

}  // namespace engine
