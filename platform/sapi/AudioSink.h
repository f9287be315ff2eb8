#pragma once
// What the voice needs of an output, besides its COM interfaces: the PCM
// layout to deliver, and where the frames go. The audio output and the file
// stream implement it; the voice calls it from its own thread only, except
// PrepareForSpeech, which runs where Speak is called.

#include "platform/com/ComBase.h"

#include <cstdint>

namespace sapi {

struct SinkLayout {
    unsigned rate = 22050;
    unsigned channels = 1;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Called when text is queued for this output. An audio device connects
    // here, so that a missing sound server fails the Speak call itself.
    virtual HRESULT PrepareForSpeech() = 0;
    virtual HRESULT Layout(SinkLayout& layout) = 0;
    // Interleaved 16-bit frames in the layout's rate and channels.
    virtual HRESULT Write(const std::int16_t* frames, std::size_t frameCount) = 0;
    // The voice has nothing more queued for this output. A device plays out
    // what it holds (or drops it when `purged`) and disconnects; a file makes
    // everything written so far readable.
    virtual HRESULT EndOfSpeech(bool purged) = 0;
    // The failure that stops further writes, or S_OK.
    virtual HRESULT Status() = 0;
    // A device plays as it is given speech, so its first sound must come
    // soon; a file only needs all of it, in order.
    virtual bool PlaysLive() const { return false; }
    // Called from any thread when speech is purged: a write or drain that is
    // waiting returns at once, and what a device still holds is dropped.
    virtual void Abort() {}
};

}  // namespace sapi
