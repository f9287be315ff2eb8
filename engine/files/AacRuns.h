#pragma once
// AAC-LC for the M4B writer, from FFmpeg's own encoder: the one way every
// encoder of a file is opened, and a run of the speech encoded by an encoder
// of its own, keeping the packets that are the run's own (EncodingRuns.h).

#include "engine/Result.h"
#include "engine/files/EncodingRuns.h"

#include <cstdint>
#include <vector>

struct AVCodecContext;

namespace engine {

// What a run's encoder needs before and after the run, in packets: enough for
// its psychoacoustics and rate control to settle, and its own delay.
constexpr std::uint64_t kAacLeadInPackets = 8;
constexpr std::uint64_t kAacLeadOutPackets = 3;

// The encoder every run gets, as the track declares it.
struct AacSettings {
    int rate = 0;
    int channels = 1;
};

// One packet of AAC, at its place in the track: `pts` in frames from the
// track's start (the priming's packet before it, below 0).
struct AacPacket {
    std::int64_t pts = 0;
    std::int64_t duration = 0;
    std::vector<std::uint8_t> data;
};

// An encoder opened as every one of a file is: the track's parameters come
// from one, and each run is encoded by another. The caller frees it with
// avcodec_free_context.
Result<AVCodecContext*> OpenAacEncoder(const AacSettings& settings, bool globalHeader);

// The packets of `run` that are the run's own, from an encoder of its own.
Result<std::vector<AacPacket>> EncodeAacRun(const AacSettings& settings, const Run& run);

}  // namespace engine
