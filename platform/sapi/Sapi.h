#pragma once
// The speech service's interfaces, as the program calls them: the voice, file
// streams, the audio output, and the tokens and categories of voices and
// audio outputs. The objects behind them are in this folder, adapters of the
// engine (engine/); none of them depends on the user interface.

#include "platform/com/Unknown.h"

// ---- Formats ----------------------------------------------------------------

#pragma pack(push, 1)
// A wave format record, followed directly by cbSize bytes of codec data.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

inline constexpr WORD WAVE_FORMAT_PCM = 0x0001;
inline constexpr WORD WAVE_FORMAT_ADPCM = 0x0002;
inline constexpr WORD WAVE_FORMAT_ALAW = 0x0006;
inline constexpr WORD WAVE_FORMAT_MULAW = 0x0007;
inline constexpr WORD WAVE_FORMAT_DSPGROUP_TRUESPEECH = 0x0022;
inline constexpr WORD WAVE_FORMAT_GSM610 = 0x0031;

inline constexpr GUID SPDFID_Text = {0x7CEEF9F9, 0x3D13, 0x11D2, {0x9E, 0xE7, 0x00, 0xC0, 0x4F, 0x79, 0x73, 0x96}};
inline constexpr GUID SPDFID_WaveFormatEx = {0xC31ADBAE, 0x527F, 0x4FF5, {0xA2, 0x30, 0xF6, 0x2B, 0xB6, 0x1F, 0xF7, 0x0C}};

// ---- Flags and constants -----------------------------------------------------

// Speak flags.
inline constexpr DWORD SPF_ASYNC = 1;
inline constexpr DWORD SPF_PURGEBEFORESPEAK = 2;
inline constexpr DWORD SPF_IS_NOT_XML = 16;

inline constexpr ULONG INFINITE = 0xFFFFFFFF;

// The voice's rate adjustment: 0 is the usual speed.
inline constexpr LONG SPMIN_RATE = -10;
inline constexpr LONG SPMAX_RATE = 10;

enum SPFILEMODE { SPFM_OPEN_READONLY = 0, SPFM_OPEN_READWRITE = 1, SPFM_CREATE = 2, SPFM_CREATE_ALWAYS = 3 };

// Event interests.
inline constexpr ULONGLONG SPFEI_ALL_TTS_EVENTS = (2ULL << 32) | 0x4000FFFEULL;
inline constexpr ULONGLONG SPFEI_ALL_EVENTS = (0xEFFFFFFFULL << 32) | 0xFFFFFFFFULL;

// Status codes of the service.
inline constexpr HRESULT SPERR_UNINITIALIZED = static_cast<HRESULT>(0x80045001);
inline constexpr HRESULT SPERR_ALREADY_INITIALIZED = static_cast<HRESULT>(0x80045002);
inline constexpr HRESULT SPERR_UNSUPPORTED_FORMAT = static_cast<HRESULT>(0x80045003);
inline constexpr HRESULT SPERR_DEVICE_NOT_AVAILABLE = static_cast<HRESULT>(0x80045006);
inline constexpr HRESULT SPERR_NO_MORE_ITEMS = static_cast<HRESULT>(0x80045039);
inline constexpr HRESULT SPERR_NOT_FOUND = static_cast<HRESULT>(0x8004503A);
inline constexpr HRESULT SPERR_AUDIO_STOPPED = static_cast<HRESULT>(0x80045045);
// This service's own: a synthesis worker process died, stopped answering or
// could not start; and no thread could be started for the engine (the system
// allows this user no more processes, ulimit -u).
inline constexpr HRESULT SPERR_SYNTHESIS_WORKER_FAILED = static_cast<HRESULT>(0x80045100);
inline constexpr HRESULT SPERR_NO_THREAD = static_cast<HRESULT>(0x80045101);

// What the voice is doing: the text being spoken and how far it has got.
inline constexpr DWORD SPRS_DONE = 1;
inline constexpr DWORD SPRS_IS_SPEAKING = 2;

struct SPVOICESTATUS {
    ULONG ulCurrentStream;     // number of the text being spoken (as Speak returned it)
    ULONG ulLastStreamQueued;  // number of the last text queued
    HRESULT hrLastResult;
    DWORD dwRunningState;      // SPRS_DONE when nothing is queued or being spoken
    ULONG ulInputWordPos;      // UTF-16 position in the current text of what is being spoken
    ULONG ulInputWordLen;
    ULONG ulInputSentPos;
    ULONG ulInputSentLen;
};

// ---- Interfaces ---------------------------------------------------------------

struct ISpStreamFormat : IUnknown {
    static constexpr IID kIID = {0x99A82CD3, 0x47B3, 0x4179, {0x96, 0xD0, 0xBE, 0x3A, 0x12, 0xFA, 0x42, 0x75}};
    // The format: an id and, for wave formats, a record in task memory that
    // the caller frees.
    virtual HRESULT GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx) = 0;
};

struct ISpStream : ISpStreamFormat {
    static constexpr IID kIID = {0x9F057B31, 0x0FAD, 0x4275, {0x99, 0x2C, 0x57, 0x69, 0x46, 0x7B, 0x45, 0xFA}};
    // Creates (or replaces) a WAV file in the given format. The file is
    // complete and closed when the stream's last reference goes.
    virtual HRESULT BindToFile(LPCWSTR pszFileName, SPFILEMODE eMode, const GUID* pFormatId,
                               const WAVEFORMATEX* pWaveFormatEx, ULONGLONG ullEventInterest) = 0;
};

struct ISpAudio : ISpStreamFormat {
    static constexpr IID kIID = {0xA846BC37, 0xB323, 0x439D, {0xA4, 0x9E, 0xE1, 0x65, 0xE7, 0x26, 0x4D, 0x8E}};
    // The format the device plays; fails for a format the device cannot take.
    virtual HRESULT SetFormat(REFGUID rguidFmtId, const WAVEFORMATEX* pWaveFormatEx) = 0;
};

struct ISpObjectToken : IUnknown {
    static constexpr IID kIID = {0x1603362D, 0x588E, 0x4071, {0x8A, 0x39, 0xC5, 0x7E, 0x76, 0x57, 0x13, 0xB0}};
    virtual HRESULT SetId(LPCWSTR pszCategoryId, LPCWSTR pszTokenId, BOOL fCreateIfNotExist) = 0;
    // The token's id, a registry-style path, in task memory.
    virtual HRESULT GetId(LPWSTR* ppszCoMemTokenId) = 0;
    // A string value by name; the default value when the name is null or empty.
    // SPERR_NOT_FOUND when the token has no such value.
    virtual HRESULT GetStringValue(LPCWSTR pszValueName, LPWSTR* ppszValue) = 0;
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppvObject) = 0;
};

struct IEnumSpObjectTokens : IUnknown {
    static constexpr IID kIID = {0x5D7F463B, 0x7167, 0x4A1A, {0xAD, 0x40, 0x99, 0xBA, 0x9B, 0xAA, 0x24, 0x80}};
    // S_OK with celt tokens (each owned by the caller); S_FALSE at the end.
    virtual HRESULT Next(ULONG celt, ISpObjectToken** pelt, ULONG* pceltFetched) = 0;
    virtual HRESULT GetCount(ULONG* pulCount) = 0;
};

struct ISpObjectTokenCategory : IUnknown {
    static constexpr IID kIID = {0x25559AA0, 0x7316, 0x477A, {0x8E, 0xD0, 0xEC, 0xEF, 0xA8, 0xB5, 0x1C, 0x2C}};
    virtual HRESULT SetId(LPCWSTR pszCategoryId, BOOL fCreateIfNotExist) = 0;
    virtual HRESULT EnumTokens(LPCWSTR pszReqAttribs, LPCWSTR pszOptAttribs, IEnumSpObjectTokens** ppEnum) = 0;
    virtual HRESULT GetDefaultTokenId(LPWSTR* ppszCoMemTokenId) = 0;
};

struct ISpVoice : IUnknown {
    static constexpr IID kIID = {0xF5BCCCBA, 0x4178, 0x4A9D, {0xAA, 0xC0, 0xB1, 0x08, 0x08, 0x43, 0x4F, 0x3A}};
    // The object speech goes to: an ISpStream or ISpAudio of this service, or
    // null for the default audio output. Speech is converted to the output's format.
    virtual HRESULT SetOutput(IUnknown* pUnkOutput, BOOL fAllowFormatChanges) = 0;
    virtual HRESULT GetOutputStream(ISpStreamFormat** ppStream) = 0;
    virtual HRESULT SetVoice(ISpObjectToken* pToken) = 0;
    virtual HRESULT GetVoice(ISpObjectToken** ppToken) = 0;
    // Queues plain text (markup is never parsed) and, with SPF_ASYNC, returns
    // at once; the text is copied. SPF_PURGEBEFORESPEAK first drops what is
    // being spoken and queued; with no text that is all it does.
    virtual HRESULT Speak(LPCWSTR pwcs, DWORD dwFlags, ULONG* pulStreamNumber) = 0;
    // Nothing pauses this service's voice, so there is never anything to resume.
    virtual HRESULT Resume() = 0;
    // Waits until everything queued is spoken: S_OK, S_FALSE on time-out, or
    // the failure of the speech since the last wait (a file that could not be
    // written, an audio device that went away).
    virtual HRESULT WaitUntilDone(ULONG msTimeout) = 0;
    // The service sends no events; the interests are accepted and not kept.
    virtual HRESULT SetInterest(ULONGLONG ullEventInterest, ULONGLONG ullQueuedInterest) = 0;
    virtual HRESULT SetRate(LONG RateAdjust) = 0;
    virtual HRESULT GetRate(LONG* pRateAdjust) = 0;
    virtual HRESULT SetVolume(USHORT usVolume) = 0;
    virtual HRESULT GetVolume(USHORT* pusVolume) = 0;
    // How far the texts spoken through this object have got. Positions
    // advance a piece (a sentence or so) at a time.
    virtual HRESULT GetStatus(SPVOICESTATUS* pStatus, LPWSTR* ppszLastBookmark) = 0;
};

inline constexpr IID IID_ISpStreamFormat = ISpStreamFormat::kIID;
inline constexpr IID IID_ISpStream = ISpStream::kIID;
inline constexpr IID IID_ISpAudio = ISpAudio::kIID;
inline constexpr IID IID_ISpObjectToken = ISpObjectToken::kIID;
inline constexpr IID IID_ISpObjectTokenCategory = ISpObjectTokenCategory::kIID;
inline constexpr IID IID_ISpVoice = ISpVoice::kIID;

inline constexpr CLSID CLSID_SpVoice = {0xF1A1A0FD, 0xA877, 0x440F, {0x99, 0x5B, 0x48, 0xD5, 0xB4, 0x3D, 0xD3, 0xC3}};
inline constexpr CLSID CLSID_SpStream = {0xE4280673, 0xBF18, 0x49DF, {0x88, 0x3F, 0x9A, 0xC5, 0xB3, 0x4D, 0x3A, 0x91}};
inline constexpr CLSID CLSID_SpObjectTokenCategory = {0x9C8E153D, 0xB1D9, 0x4266, {0x94, 0x85, 0x50, 0x63, 0x56, 0x74, 0xD6, 0x03}};
inline constexpr CLSID CLSID_SpObjectToken = {0x0F02C345, 0x2C5B, 0x4DF4, {0x9F, 0x9F, 0x80, 0x16, 0x08, 0xE8, 0xCF, 0x06}};
inline constexpr CLSID CLSID_SpAudioOut = {0x8AE78EB0, 0xB438, 0x4FA8, {0xB3, 0x2F, 0xF4, 0x7E, 0xA1, 0x38, 0x78, 0x0E}};

// Category ids.
inline constexpr const WCHAR* SPCAT_VOICES = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";
inline constexpr const WCHAR* SPCAT_AUDIOOUT = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\AudioOutput";
