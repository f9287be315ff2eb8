#pragma once
// Whether a natural voice loads and speaks, found out in a throwaway process.
// A broken model ends the process that loads it (the runtime exits or aborts
// on corrupt models, missing metadata, malformed tokens and graphs that do not
// match), so no voice is loaded in a program before the synthesis worker
// program, started as `PROGRAM --check-voice FOLDER`, has loaded it and
// spoken one sentence with it and ended with status 0. Anything else is the
// reason the voice cannot be used: the last line the worker wrote to its
// standard error, or how it ended. What the worker found of the voice it
// writes on its standard output, one `key value` a line:
//   samples 52480
//   sample-rate 16000
//   speakers 174
//   unmapped hm1 hm2 ...
// (the front end's syllables the voice has no tokens for).

#include "engine/neural/VoiceFolders.h"
#include "engine/synthesis/WorkerEnd.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace engine::neural {

// The option the worker program is started with to check a voice.
inline constexpr const char* kCheckVoiceOption = "--check-voice";

// The longest last line of a worker's messages kept as a reason.
inline constexpr std::size_t kVoiceCheckReasonLimit = 400;

// What the worker found of a voice that passed its check.
struct VoiceReport {
    unsigned sampleRate = 0;  // of its samples; 0 when the worker did not say
    unsigned speakers = 0;
    std::vector<std::string> unmappedSyllables;

    bool operator==(const VoiceReport&) const = default;
};

// The longest report read from a worker: the unmapped syllables of a voice
// that can say none of the front end's are a dozen kilobytes.
inline constexpr std::size_t kVoiceReportLimit = 64 * 1024;

// The report a worker wrote; a line it does not know is left alone.
VoiceReport ParseVoiceReport(const std::string& text);

struct VoiceCheck {
    bool usable = false;
    // When not usable: how the worker ended (Silent when it was stopped after
    // the time limit, Unknown when it could not be started, `startError`
    // then saying why), and its last line of messages, which is the reason
    // when it is not empty.
    WorkerEnd end;
    std::string reason;
    int startError = 0;  // errno of a worker that could not be started
    bool interrupted = false;  // the caller asked to stop, and the worker was stopped: nothing is known
    VoiceReport report;        // when usable
};

// Checks the voice in `folder` with the worker `program`, stopping it after
// `limit`, or when `interrupted`, asked every tenth of a second, says so.
// Any thread; the worker's messages are read as they come, and only the last
// line of them kept.
VoiceCheck CheckVoice(const std::string& program, const std::string& folder, std::chrono::milliseconds limit,
                      const std::function<bool()>& interrupted = {});

}  // namespace engine::neural
