#pragma once
// This service's file streams go beyond WAV: before BindToFile a caller may
// ask for a compressed type and give its tags. The stream then encodes 16-bit
// speech at the format record's rate (Opus at 48 kHz, see EncodedRate) and
// channels; GetFormat still gives the record bound.

#include "platform/sapi/AudioFileType.h"
#include "platform/sapi/Sapi.h"

struct IAudioFileStream : ISpStream {
    static constexpr IID kIID = {0x34B651A0, 0x820D, 0x4B84, {0x8E, 0xBA, 0x2F, 0x27, 0xCE, 0x71, 0xCB, 0x80}};
    // The type of the file BindToFile makes, WAV unless set; the tags are
    // ignored for WAV. Fails once the stream is bound.
    virtual HRESULT SetFileType(sapi::AudioFileType type, const sapi::AudioFileTags& tags) = 0;
    // The seconds of audio written into the file so far.
    virtual HRESULT GetDuration(double* seconds) = 0;
};

inline constexpr IID IID_IAudioFileStream = IAudioFileStream::kIID;
