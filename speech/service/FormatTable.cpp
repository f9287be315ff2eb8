/*
 * Converts between stream-format codes and wave format records, and supplies the names and codes
 * that fill the format list. PCM codes follow the engine's list of offered formats, while the
 * compressed families are laid out by rate, with mono before stereo where both exist.
 * FormatFromCode and CodeFromFormat rely on the same layout and must change together. Records live
 * in task memory and pass to the caller, usually into an AudioFormat, which frees them.
 */
#include "speech/service/FormatTable.h"

#include "engine/AudioFormat.h"

#include <array>
#include <cstring>
#include <tuple>

namespace {

// The engine's names of the formats it offers, in the speech service's UTF-16
// (the names are ASCII), made when the program is built.
constexpr auto kNames = [] {
    // The array starts zeroed and the loop stops before the terminator, so the zero after each
    // name is already there.
    std::array<std::array<WCHAR, std::tuple_size_v<engine::FormatNameText>>, kFormatCount> names{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const engine::FormatNameText name = engine::FormatNameOf(engine::OfferedFormat(i));
        for (std::size_t k = 0; name[k] != '\0'; ++k)
            names[i][k] = static_cast<WCHAR>(name[k]);
    }
    return names;
}();

// The pointer leads into a static array and stays valid for the whole run.
constexpr const WCHAR* Name(std::size_t index)
{
    return kNames[index].data();
}

}  // namespace

// The names and codes below are written out by hand for 36 places, so a change in the engine's
// count has to stop the build here.
static_assert(kFormatCount == engine::kOfferedFormatCount, "the list offers each format the engine offers");

// The formats the engine offers, by their names and in its order; the code
// of each is 4 more than its place.
const WCHAR* const g_FormatNames[kFormatCount] = {
    Name(0),  Name(1),  Name(2),  Name(3),  Name(4),  Name(5),  Name(6),  Name(7),  Name(8),
    Name(9),  Name(10), Name(11), Name(12), Name(13), Name(14), Name(15), Name(16), Name(17),
    Name(18), Name(19), Name(20), Name(21), Name(22), Name(23), Name(24), Name(25), Name(26),
    Name(27), Name(28), Name(29), Name(30), Name(31), Name(32), Name(33), Name(34), Name(35),
};

// Runs parallel to g_FormatNames: the name at place 35 has code 39, and FormatFromCode subtracts
// the 4 again.
const SPSTREAMFORMAT g_FormatCodes[kFormatCount] = {
    4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
};

namespace {

// The rates of the A-law, mu-law, ADPCM and GSM codes.
constexpr DWORD kCompressedRates[] = {8000, 11025, 22050, 44100};

// Figures for one rate and channel count, mono and stereo alternating. Code 60 is row 3, 11025 Hz
// stereo: 11025 * 512 / 500 gives 11289 bytes per second, rounded down.
struct AdpcmRow {
    WORD blockAlign;
    DWORD bytesPerSecond;
    WORD samplesPerBlock;
};
// By code, 57 to 64.
constexpr AdpcmRow kAdpcm[] = {
    {256, 4096, 500},    {512, 8192, 500},    {256, 5644, 500},    {512, 11289, 500},
    {512, 11155, 1012},  {1024, 22311, 1012}, {1024, 22179, 2036}, {2048, 44359, 2036},
};
// Signed pairs, stored in the record as 16-bit words; -256 becomes 0xFF00.
constexpr short kAdpcmCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
// Rate * 65 / 320, rounded down: 8000 gives 1625 and 11025 gives 2239.
constexpr DWORD kGsmBytesPerSecond[] = {1625, 2239, 4478, 8957};

// Writes the low byte first, one byte at a time, so the target needs no alignment. 320 is stored
// as 0x40, 0x01.
void PutWord(unsigned char* at, WORD value)
{
    at[0] = static_cast<unsigned char>(value & 0xFF);
    at[1] = static_cast<unsigned char>(value >> 8);
}

// A zeroed record of 18 + extra bytes in task memory, or null.
WAVEFORMATEX* NewRecord(WORD extra)
{
    // cbSize counts the extra bytes alone, not the fixed part of the record.
    const size_t size = sizeof(WAVEFORMATEX) + extra;
    auto* record = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(size));
    if (record) {
        std::memset(record, 0, size);
        record->cbSize = extra;
    }
    return record;
}

// Valid for writing only as far as the extra size given to NewRecord.
unsigned char* CodecData(WAVEFORMATEX* record)
{
    return reinterpret_cast<unsigned char*>(record) + sizeof(WAVEFORMATEX);
}

// The position of a rate in a list, or -1.
template <size_t N>
int RateIndex(const DWORD (&rates)[N], DWORD rate)
{
    for (size_t i = 0; i < N; ++i)
        if (rates[i] == rate)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

// What *waveFormat held before is overwritten, not freed, so pass an empty one. With both pointers
// given, a failure leaves a null record and GUID_NULL.
HRESULT FormatFromCode(SPSTREAMFORMAT code, GUID* formatId, WAVEFORMATEX** waveFormat)
{
    if (!formatId || !waveFormat)
        return E_INVALIDARG;

    WAVEFORMATEX* record = nullptr;
    if (code >= 4 && code <= 39) {
        const engine::AudioFormat offered = engine::OfferedFormat(static_cast<std::size_t>(code - 4));
        record = NewRecord(0);
        if (record) {
            record->wFormatTag = WAVE_FORMAT_PCM;
            record->nChannels = static_cast<WORD>(offered.channels);
            record->wBitsPerSample = static_cast<WORD>(offered.bits);
            record->nSamplesPerSec = offered.rate;
            record->nBlockAlign = static_cast<WORD>(offered.blockAlign);
            record->nAvgBytesPerSec = record->nBlockAlign * record->nSamplesPerSec;
        }
    } else if (code == 40) {
        // Four of the 32 extra bytes are filled below; the rest stay zero from NewRecord.
        record = NewRecord(32);
        if (record) {
            record->wFormatTag = WAVE_FORMAT_DSPGROUP_TRUESPEECH;
            record->nChannels = 1;
            record->nSamplesPerSec = 8000;
            // 8000 * 32 / 240 is 1066.67, rounded up.
            record->nAvgBytesPerSec = 1067;
            record->nBlockAlign = 32;
            record->wBitsPerSample = 1;
            PutWord(CodecData(record), 1);        // revision
            PutWord(CodecData(record) + 2, 240);  // samples per block
        }
    } else if (code >= 41 && code <= 56) {
        // k runs from 0 to 7 within either family: its low bit picks stereo and its half picks the
        // rate. Codes 46 and 54 both give k = 5, which is 22050 Hz stereo.
        const int k = code - (code <= 48 ? 41 : 49);
        record = NewRecord(0);
        if (record) {
            record->wFormatTag = code <= 48 ? WAVE_FORMAT_ALAW : WAVE_FORMAT_MULAW;
            record->nChannels = static_cast<WORD>(1 + (k & 1));
            record->nSamplesPerSec = kCompressedRates[k / 2];
            record->nBlockAlign = record->nChannels;
            record->nAvgBytesPerSec = record->nChannels * record->nSamplesPerSec;
            record->wBitsPerSample = 8;
        }
    } else if (code >= 57 && code <= 64) {
        const int k = code - 57;
        record = NewRecord(32);
        if (record) {
            record->wFormatTag = WAVE_FORMAT_ADPCM;
            record->nChannels = static_cast<WORD>(1 + (k & 1));
            record->nSamplesPerSec = kCompressedRates[k / 2];
            record->nBlockAlign = kAdpcm[k].blockAlign;
            record->nAvgBytesPerSec = kAdpcm[k].bytesPerSecond;
            record->wBitsPerSample = 4;
            unsigned char* data = CodecData(record);
            PutWord(data, kAdpcm[k].samplesPerBlock);
            // The number of coefficient pairs that follow.
            PutWord(data + 2, 7);
            for (int i = 0; i < 7; ++i) {
                // Pairs start at byte 4, four bytes each, so the seventh ends at byte 32, exactly
                // the extra size asked for.
                PutWord(data + 4 + 4 * i, static_cast<WORD>(kAdpcmCoefficients[i][0]));
                PutWord(data + 6 + 4 * i, static_cast<WORD>(kAdpcmCoefficients[i][1]));
            }
        }
    } else if (code >= 65 && code <= 68) {
        // This family is mono, so each rate has a single code.
        const int k = code - 65;
        record = NewRecord(2);
        if (record) {
            record->wFormatTag = WAVE_FORMAT_GSM610;
            record->nChannels = 1;
            record->nSamplesPerSec = kCompressedRates[k];
            record->nAvgBytesPerSec = kGsmBytesPerSecond[k];
            record->nBlockAlign = 65;
            record->wBitsPerSample = 0;
            PutWord(CodecData(record), 320);  // samples per block
        }
    } else {
        // Codes without a record.
        *waveFormat = nullptr;
        // Codes 0 and 1 succeed with a null record, so S_OK alone does not promise that
        // *waveFormat can be read.
        if (code == 0) {
            *formatId = GUID_NULL;
            return S_OK;
        }
        if (code == 1) {
            *formatId = SPDFID_Text;
            return S_OK;
        }
        *formatId = GUID_NULL;
        return E_INVALIDARG;
    }

    *waveFormat = record;
    // The codes without a record have already returned, so null here means the allocation failed.
    if (!record) {
        *formatId = GUID_NULL;
        return E_OUTOFMEMORY;
    }
    *formatId = SPDFID_WaveFormatEx;
    return S_OK;
}

// The reverse of FormatFromCode. The id is tested before the record, so a null or text id gives
// its code even if a record is present.
SPSTREAMFORMAT CodeFromFormat(const AudioFormat& format)
{
    if (format.formatId == GUID_NULL)
        return 0;
    if (format.formatId == SPDFID_Text)
        return 1;
    if (format.formatId != SPDFID_WaveFormatEx || !format.waveFormat)
        return 2;

    const WAVEFORMATEX& f = *format.waveFormat;
    const bool stereo = f.nChannels == 2;
    switch (f.wFormatTag) {
    case WAVE_FORMAT_PCM: {
        // The code of an offered format is 4 more than its place in the list.
        for (std::size_t i = 0; i < engine::kOfferedFormatCount; ++i) {
            // Rate, bits and channels decide the match; block align and byte rate are not
            // compared.
            const engine::AudioFormat offered = engine::OfferedFormat(i);
            if (offered.rate == f.nSamplesPerSec && offered.bits == f.wBitsPerSample && offered.channels == f.nChannels)
                return static_cast<SPSTREAMFORMAT>(4 + i);
        }
        // No list entry carries code 3, so InitSpeech marks nothing for such a format.
        return 3;
    }
    case WAVE_FORMAT_ADPCM:
    case WAVE_FORMAT_ALAW:
    case WAVE_FORMAT_MULAW: {
        const WORD bits = f.wFormatTag == WAVE_FORMAT_ADPCM ? 4 : 8;
        // A rate outside the table gives -1 and has to be turned away before it enters the sum
        // below.
        const int r = RateIndex(kCompressedRates, f.nSamplesPerSec);
        if ((f.nChannels != 1 && f.nChannels != 2) || f.wBitsPerSample != bits || r < 0)
            return 3;
        const int first = f.wFormatTag == WAVE_FORMAT_ADPCM ? 57 : f.wFormatTag == WAVE_FORMAT_ALAW ? 41 : 49;
        // Undoes the split by k: ADPCM at 11025 Hz stereo is 57 + 2 * 1 + 1 = 60.
        return first + 2 * r + (stereo ? 1 : 0);
    }
    case WAVE_FORMAT_DSPGROUP_TRUESPEECH:
        // The tag alone decides, as this family has one code.
        return 40;
    case WAVE_FORMAT_GSM610: {
        const int r = RateIndex(kCompressedRates, f.nSamplesPerSec);
        if (f.nChannels != 1 || r < 0)
            return 3;
        return 65 + r;
    }
    default:
        return 3;
    }
}

HRESULT ReadStreamFormat(AudioFormat& format, ISpStreamFormat* stream)
{
    // Freed before GetFormat overwrites the pointer, and cleared so that an early return leaves
    // nothing for the destructor to free twice.
    CoTaskMemFree(format.waveFormat);
    format.waveFormat = nullptr;
    if (!stream)
        return E_POINTER;

    const HRESULT hr = stream->GetFormat(&format.formatId, &format.waveFormat);
    // A stream may succeed without a wave record; its id and result are then passed on as they
    // are.
    if (FAILED(hr) || !format.waveFormat)
        return hr;
    // A PCM record has no codec data, whatever the stream says.
    if (format.waveFormat->wFormatTag == WAVE_FORMAT_PCM)
        format.waveFormat->cbSize = 0;
    const WAVEFORMATEX& f = *format.waveFormat;
    if (f.nAvgBytesPerSec != 0 && f.nBlockAlign != 0 && f.nChannels != 0)
        return hr;

    // The refused record is released here and the format emptied, so the caller's AudioFormat
    // stays fit for reuse.
    CoTaskMemFree(format.waveFormat);
    format.waveFormat = nullptr;
    format.formatId = GUID_NULL;
    return E_INVALIDARG;
}
