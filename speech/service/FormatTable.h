#pragma once
// The 36 output formats the user can choose, and the conversions between the
// speech service's stream-format codes and format ids with wave format records.

#include "platform/sapi/Sapi.h"

// A stream-format code of the speech service: 0 none, 1 text, 2 non-standard,
// 3 another wave format, 4 to 39 PCM, 40 TrueSpeech, 41 to 48 A-law, 49 to 56
// mu-law, 57 to 64 Microsoft ADPCM, 65 to 68 GSM 6.10.
using SPSTREAMFORMAT = int;

inline constexpr int kFormatCount = 36;
extern const WCHAR* const g_FormatNames[kFormatCount];
extern const SPSTREAMFORMAT g_FormatCodes[kFormatCount];

// The format of one stream: an id and the record it owns (task memory).
struct AudioFormat {
    GUID formatId = GUID_NULL;
    WAVEFORMATEX* waveFormat = nullptr;

    AudioFormat() = default;
    ~AudioFormat() { CoTaskMemFree(waveFormat); }
    AudioFormat(const AudioFormat&) = delete;
    AudioFormat& operator=(const AudioFormat&) = delete;
};

// Builds the format id and a new record (the caller owns it) for a code.
// E_INVALIDARG for a null out pointer or a code with no record (2, 3, negative,
// 69 and up); E_OUTOFMEMORY when the record cannot be allocated.
HRESULT FormatFromCode(SPSTREAMFORMAT code, GUID* formatId, WAVEFORMATEX** waveFormat);

// The code that names a format; 2 or 3 for formats outside the codes. Never fails.
SPSTREAMFORMAT CodeFromFormat(const AudioFormat& format);

// Reads a stream's format into `format`, releasing what it held. A record
// with no channels, block align or byte rate is refused with E_INVALIDARG.
HRESULT ReadStreamFormat(AudioFormat& format, ISpStreamFormat* stream);
