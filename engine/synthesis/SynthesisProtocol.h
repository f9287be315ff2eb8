#pragma once
// What the voice and a synthesis worker process say to each other over a
// local socket. The voice sends a request: the parts of one piece of text,
// each with the engine voice and speed to read it at, and whether the piece is
// the first this worker gets of a text (read by an engine that has read
// nothing before it). The worker answers with
// the piece's audio (22050 Hz mono 16-bit samples, in blocks as the engine
// makes them) and then an end record carrying the synthesis result. Both ends
// run on the same machine, so numbers are in the host's byte order.
//
// The first exchange tells whether the two come from the same build: the
// worker's first record says which protocol it speaks and which build it is
// of (engine/BuildIdentity.h), and the voice works only with a worker of its
// own build. That record keeps its form in every version, so that a program
// still running after an upgrade knows a newer worker for what it is.

#include "engine/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What a part is: a text eSpeak NG reads, or what the front end made of a
// text for a natural voice, which says it in the worker (engine/neural/).
enum class PartKind : std::uint8_t {
    Espeak,           // `text` for eSpeak NG; `voice` as espeak_SetVoiceByName takes it
    NaturalMandarin,  // `text` toned syllables with marks (reading::SpokenPart), `wordStarts` its words
    NaturalLatin,     // `text` Latin words, said by the voice if it knows them, else by eSpeak NG's English
    EspeakPinyin,     // `text` the front end's pinyin (reading::SpokenPart) for eSpeak NG's Mandarin voice
};

// One call of the engine: a text with the voice that reads it.
struct SynthesisPart {
    std::string text;   // UTF-8 plain text, no NUL
    std::string voice;  // eSpeak NG's voice, or a natural voice's folder
    int wordsPerMinute = 175;
    bool endPause = false;
    // The engine's own quiet at the part's start and end is left out, so
    // that the silence after it is the only pause (the voices that read
    // through the front end). A part with no text is that silence alone.
    bool quietEdges = false;
    std::uint32_t silenceAfter = 0;  // samples of silence after the part, at the voice's rate

    // A natural voice's: what the text is, which speaker of the voice says
    // it, and the threads of the ONNX Runtime the worker loads the voice
    // with. The worker answers with samples at the voice's own rate.
    PartKind kind = PartKind::Espeak;
    std::vector<bool> wordStarts;  // NaturalMandarin: for each item of the text, whether a word starts there
    std::uint32_t speaker = 0;
    std::uint32_t threads = 1;

    bool Natural() const { return kind == PartKind::NaturalMandarin || kind == PartKind::NaturalLatin; }
    bool operator==(const SynthesisPart&) const = default;
};

// Writes a request to a blocking descriptor: u32 part count, u8 whether it
// starts a text, then for each part i32 speed, u8 end pause, u8 quiet edges,
// u32 samples of silence after it, u8 kind, u32 speaker, u32 threads, u32
// voice length, the voice, u32 text length, the text, u32 word-start count,
// a u8 each. False when the other end has gone.
bool WriteRequest(int fd, const std::vector<SynthesisPart>& parts, bool startsText);

// Reads one request, and no byte more, from a blocking descriptor. Empty on a
// clean end of input before a request starts; nullopt when the input ends
// inside one or is not a request (a voice or text longer than the protocol
// allows).
std::optional<std::vector<SynthesisPart>> ReadRequest(int fd, bool& endOfInput, bool& startsText);

// Reply records: u32 kind, u32 payload length, the payload. A worker says
// Ready once its engine has started, before any request, with the protocol's
// version (u32) and its build's identity (the rest). The workers of the
// first protocol, which had no version, said Ready with no payload. An end
// carries the failure (i32: 0 for none, else one more than its number) and
// its detail (the rest, UTF-8).
enum class ReplyKind : std::uint32_t { Audio = 1, End = 2, Ready = 3 };

// The version of what the voice and a worker say to each other.
// 4: a part may be the front end's pinyin for eSpeak NG (PartKind::EspeakPinyin).
inline constexpr std::uint32_t kSynthesisProtocolVersion = 4;

// Writes a block of samples, or the last samples of the piece (none or more)
// with its end and result (its failure and detail) in one write, so that the other end is woken once
// for both, to a blocking descriptor; false when the other end has gone.
bool WriteAudioReply(int fd, const std::int16_t* samples, std::size_t count);
bool WriteLastAudioAndEndReply(int fd, const std::int16_t* samples, std::size_t count, const Result<>& result);
// Says Ready with this protocol's version and `identity`, the build's.
bool WriteReadyReply(int fd, const std::string& identity);

// Collects reply records from the bytes of a non-blocking reader as they come.
class ReplyReader {
public:
    struct Record {
        ReplyKind kind;
        std::vector<std::int16_t> samples;  // of an audio record
        Result<> result;                   // of an end record
        std::uint32_t version = 1;         // of a ready record: the protocol the worker speaks
        std::string identity;              // of a ready record: the worker's build, empty before version 2
    };

    void Feed(const std::uint8_t* bytes, std::size_t count);
    // The next whole record, if one has arrived; false on a malformed stream.
    bool Next(std::optional<Record>& record);

private:
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_consumed = 0;
};

}  // namespace engine
