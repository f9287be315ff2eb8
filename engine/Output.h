#pragma once
// Where a voice's speech goes: the audio device or a file. The voice
// delivers interleaved 16-bit frames in the output's layout and calls an
// output from its own thread only, except PrepareForSpeech, which runs where
// Speak is called, and Abort, which may come from any thread.

#include "engine/Result.h"

#include <cstdint>

namespace engine {

struct OutputLayout {
    unsigned rate = 22050;
    unsigned channels = 1;
};

class Output {
public:
    virtual ~Output() = default;

    // Called when text is queued for this output. An audio device connects
    // here, so that a missing sound server fails the Speak call itself; a
    // file that can no longer be written fails it too.
    virtual Result<> PrepareForSpeech() = 0;
    // The rate and channels the voice is to deliver; asked as each text begins.
    virtual Result<OutputLayout> Layout() = 0;
    // Interleaved 16-bit frames in the layout's rate and channels.
    virtual Result<> Write(const std::int16_t* frames, std::size_t frameCount) = 0;
    // The voice has nothing more queued for this output. A device plays out
    // what it holds (or drops it when `purged`) and disconnects; a file makes
    // everything written so far readable.
    virtual Result<> EndOfSpeech(bool purged) = 0;
    // The failure that stops further writes, if there was one.
    virtual Result<> Status() = 0;
    // A device plays as it is given speech, so its first sound must come
    // soon; a file only needs all of it, in order.
    virtual bool PlaysLive() const { return false; }
    // A write or drain that is waiting returns at once, and what a device
    // still holds is dropped: speech is being purged.
    virtual void Abort() {}
};

}  // namespace engine
