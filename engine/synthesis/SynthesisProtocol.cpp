/*
 * Carries synthesis requests and their replies over a socket as plain bytes. A request is gathered
 * in one buffer by WriteRequest and read back field by field by ReadRequest with blocking reads,
 * so the two must agree on the order and width of every field. Replies are records of a kind, a
 * byte count and a payload; ReplyReader takes them in whatever chunks arrive, keeps them through
 * Feed and gives out whole ones through Next. Lengths read from the other end are held against the
 * bounds below before anything is allocated by them.
 */
#include "engine/synthesis/SynthesisProtocol.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace engine {

namespace {

// Bounds that no real request comes near: they keep a corrupt length from
// making the reader allocate without limit.
constexpr std::uint32_t kMaxParts = 4096;
// Bounds the bytes of a voice or a text, and also the count of word starts.
constexpr std::uint32_t kMaxString = 1 << 20;
// In bytes: an audio record may hold up to 2,097,152 samples before ReplyReader rejects it.
constexpr std::uint32_t kMaxPayload = 1 << 22;
// A build's identity is a few dozen bytes.
constexpr std::uint32_t kMaxIdentity = 256;
// A minute of silence after a part at the highest rate a voice has: far
// past the longest pause.
constexpr std::uint32_t kMaxSilence = 60 * 48000;
// The detail of a failure is a line or two.
constexpr std::uint32_t kMaxDetail = 4096;

// Callers name T outright, since it alone sets how many bytes the field takes; fields follow each
// other without padding.
template <typename T>
void Put(std::vector<std::uint8_t>& out, T value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

void PutString(std::vector<std::uint8_t>& out, const std::string& text)
{
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Reads exactly `count` bytes; 0 on end of input before the first byte,
// -1 on end of input later or an error, 1 when done.
int ReadExactly(int fd, void* data, std::size_t count)
{
    // read may return fewer bytes than asked for, so `done` carries the progress from one call to
    // the next. An interrupted call changes nothing and is tried again.
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = read(fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0) {
            return done == 0 ? 0 : -1;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return 1;
}

// End of input counts as failure here, even before the value's first byte: by then the request has
// already begun.
template <typename T>
bool Get(int fd, T& value)
{
    return ReadExactly(fd, &value, sizeof value) == 1;
}

bool GetString(int fd, std::string& text)
{
    std::uint32_t size = 0;
    // The size is checked before the resize, so a corrupt one costs no memory.
    if (!Get(fd, size) || size > kMaxString)
        return false;
    text.resize(size);
    return size == 0 || ReadExactly(fd, text.data(), size) == 1;
}

bool WriteAll(int fd, const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        // Both ends are sockets: one whose reader has gone fails the write
        // instead of raising SIGPIPE.
        const ssize_t n = send(fd, bytes, count, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // send may take only part of the data; the next round goes on from the first byte not
        // taken.
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// Header and payload go out in separate sends, so the reader can see a header whose payload is
// still to come.
bool WriteRecord(int fd, ReplyKind kind, const void* payload, std::uint32_t size)
{
    std::uint32_t header[2] = {static_cast<std::uint32_t>(kind), size};
    return WriteAll(fd, header, sizeof header) && WriteAll(fd, payload, size);
}

// 0 for success, else one more than the failure's number.
std::int32_t EndValue(const Result<>& result)
{
    // Shifted by one so that a failure numbered 0 is not mistaken for success; ReplyReader::Next
    // takes the one off again.
    return result.Ok() ? 0 : static_cast<std::int32_t>(result.GetError().failure) + 1;
}

}  // namespace

bool WriteRequest(int fd, const std::vector<SynthesisPart>& parts, bool startsText)
{
    std::vector<std::uint8_t> out;
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(parts.size()));
    Put<std::uint8_t>(out, startsText ? 1 : 0);
    for (const SynthesisPart& part : parts) {
        Put<std::int32_t>(out, part.wordsPerMinute);
        Put<std::uint8_t>(out, part.endPause ? 1 : 0);
        Put<std::uint8_t>(out, part.quietEdges ? 1 : 0);
        Put<std::uint32_t>(out, part.silenceAfter);
        Put<std::uint8_t>(out, static_cast<std::uint8_t>(part.kind));
        Put<std::uint32_t>(out, part.speaker);
        Put<std::uint32_t>(out, part.threads);
        PutString(out, part.voice);
        PutString(out, part.text);
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(part.wordStarts.size()));
        // vector<bool> has no array of bytes to copy from, so each flag is written by itself.
        for (const bool start : part.wordStarts)
            Put<std::uint8_t>(out, start ? 1 : 0);
    }
    return WriteAll(fd, out.data(), out.size());
}

std::optional<std::vector<SynthesisPart>> ReadRequest(int fd, bool& endOfInput, bool& startsText)
{
    endOfInput = false;
    startsText = false;
    std::uint32_t count = 0;
    const int first = ReadExactly(fd, &count, sizeof count);
    // Only here is end of input clean. A request of no parts also gives an empty vector, but
    // leaves endOfInput false.
    if (first == 0) {
        endOfInput = true;
        return std::vector<SynthesisPart>{};
    }
    std::uint8_t starts = 0;
    if (first < 0 || count > kMaxParts || !Get(fd, starts))
        return std::nullopt;
    startsText = starts != 0;
    std::vector<SynthesisPart> parts(count);
    for (SynthesisPart& part : parts) {
        std::int32_t speed = 0;
        std::uint8_t endPause = 0;
        std::uint8_t quietEdges = 0;
        std::uint8_t kind = 0;
        // The count of word starts; inside the loop it hides the flag byte of the same name above.
        std::uint32_t starts = 0;
        // The order of these tests is the order of the bytes: || runs left to right and stops at
        // the first failure. Each bound stands right after its field is read. The test of `kind`
        // relies on EspeakPinyin being the last PartKind.
        if (!Get(fd, speed) || !Get(fd, endPause) || !Get(fd, quietEdges) || !Get(fd, part.silenceAfter) ||
            part.silenceAfter > kMaxSilence || !Get(fd, kind) || kind > static_cast<std::uint8_t>(PartKind::EspeakPinyin) ||
            !Get(fd, part.speaker) || !Get(fd, part.threads) || !GetString(fd, part.voice) ||
            !GetString(fd, part.text) || !Get(fd, starts) || starts > kMaxString)
            return std::nullopt;
        part.kind = static_cast<PartKind>(kind);
        std::vector<std::uint8_t> startBytes(starts);
        if (starts > 0 && ReadExactly(fd, startBytes.data(), starts) != 1)
            return std::nullopt;
        part.wordStarts.assign(startBytes.begin(), startBytes.end());
        part.wordsPerMinute = speed;
        part.endPause = endPause != 0;
        part.quietEdges = quietEdges != 0;
    }
    return parts;
}

bool WriteAudioReply(int fd, const std::int16_t* samples, std::size_t count)
{
    return WriteRecord(fd, ReplyKind::Audio, samples, static_cast<std::uint32_t>(count * sizeof *samples));
}

bool WriteLastAudioAndEndReply(int fd, const std::int16_t* samples, std::size_t count, const Result<>& result)
{
    // Kept from one piece to the next, at its size.
    thread_local std::vector<std::uint8_t> out;
    out.clear();
    // With no samples left the end record goes alone, not after an empty audio record.
    if (count > 0) {
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(ReplyKind::Audio));
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(count * sizeof *samples));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples);
        out.insert(out.end(), bytes, bytes + count * sizeof *samples);
    }
    const std::string detail =
        result.Ok() ? std::string() : result.GetError().detail.substr(0, kMaxDetail);
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(ReplyKind::End));
    // The size covers the failure value too: a detail of 10 bytes gives 14.
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(sizeof(std::int32_t) + detail.size()));
    Put<std::int32_t>(out, EndValue(result));
    out.insert(out.end(), detail.begin(), detail.end());
    return WriteAll(fd, out.data(), out.size());
}

bool WriteReadyReply(int fd, const std::string& identity)
{
    std::vector<std::uint8_t> payload;
    Put<std::uint32_t>(payload, kSynthesisProtocolVersion);
    payload.insert(payload.end(), identity.begin(), identity.end());
    return WriteRecord(fd, ReplyKind::Ready, payload.data(), static_cast<std::uint32_t>(payload.size()));
}

void ReplyReader::Feed(const std::uint8_t* bytes, std::size_t count)
{
    // When everything has been read the buffer starts afresh, with no bytes to move.
    if (m_consumed > 0 && m_consumed == m_buffer.size()) {
        m_buffer.clear();
        m_consumed = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
}

// True with an empty `record` means more bytes are needed, so call it after each Feed until it
// gives none. A malformed record is not consumed: later calls fail on it again.
bool ReplyReader::Next(std::optional<Record>& record)
{
    record.reset();
    const std::size_t available = m_buffer.size() - m_consumed;
    std::uint32_t header[2];
    if (available < sizeof header)
        return true;
    // Copied rather than read in place, because a detail or identity of odd length leaves the next
    // header unaligned.
    std::memcpy(header, m_buffer.data() + m_consumed, sizeof header);
    const auto kind = static_cast<ReplyKind>(header[0]);
    const std::uint32_t size = header[1];
    const bool validAudio = kind == ReplyKind::Audio && size % 2 == 0 && size <= kMaxPayload;
    const bool validEnd = kind == ReplyKind::End && size >= sizeof(std::int32_t) &&
                          size <= sizeof(std::int32_t) + kMaxDetail;
    const bool validReady = kind == ReplyKind::Ready &&
                            (size == 0 || (size >= sizeof(std::uint32_t) && size <= sizeof(std::uint32_t) + kMaxIdentity));
    // Judged from the header alone, so a corrupt size fails at once instead of being waited for.
    if (!validAudio && !validEnd && !validReady)
        return false;
    if (available < sizeof header + size)
        return true;
    const std::uint8_t* payload = m_buffer.data() + m_consumed + sizeof header;
    Record made{kind, {}, {}, 1, {}};
    if (kind == ReplyKind::Audio) {
        made.samples.resize(size / 2);
        std::memcpy(made.samples.data(), payload, size);
    } else if (kind == ReplyKind::End) {
        std::int32_t value;
        std::memcpy(&value, payload, sizeof value);
        // Relies on Failed being the last Failure.
        if (value < 0 || value > static_cast<std::int32_t>(Failure::Failed) + 1)
            return false;
        if (value != 0)
            made.result = Error(static_cast<Failure>(value - 1), 0, {},
                                std::string(reinterpret_cast<const char*>(payload) + sizeof value,
                                            size - sizeof value));
    } else if (size > 0) {
        std::memcpy(&made.version, payload, sizeof made.version);
        made.identity.assign(reinterpret_cast<const char*>(payload) + sizeof made.version, size - sizeof made.version);
    }
    m_consumed += sizeof header + size;
    // Drop what has been read once it is the larger part of the buffer.
    if (m_consumed > 65536 && m_consumed * 2 > m_buffer.size()) {
        // Consumed 70,000 of 100,000 bytes, the remaining 30,000 move to the front; of 200,000,
        // they stay. `payload` points into this buffer, so its contents must be copied out before
        // this.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_consumed));
        m_consumed = 0;
    }
    record = std::move(made);
    return true;
}

}  // namespace engine
