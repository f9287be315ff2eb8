// The output format table and its conversions.

#include "engine/AudioFormat.h"
#include "platform/base/Utf.h"
#include "speech/service/FormatTable.h"
#include "support/TaskMemoryFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks the table that maps format codes to wave records, in both directions and against the
// engine's list of offered formats. FormatFromCode builds a record from a code, CodeFromFormat
// goes back from the record, and ReadStreamFormat fills an AudioFormat from a stream after
// checking what the stream reported. The helpers supply the input: Bytes turns hex text into
// expected bytes, Record and RecordBytes make wave records, and FakeStream hands them out as a
// stream would. Records live in task memory, so a test that receives a bare pointer frees it,
// while AudioFormat holds its own.
std::vector<unsigned char> Bytes(const std::string& hex)
{
    std::vector<unsigned char> bytes;
    // i moves by one over a space and by two over a byte, so "01 00" gives 1 and 0. A single digit
    // left at the end is ignored.
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

// A stream that reports a given format.
class FakeStream final : public ISpStreamFormat, public RefCounted {
public:
    FakeStream(HRESULT hr, GUID id, std::vector<unsigned char> record) : m_hr(hr), m_id(id), m_record(std::move(record)) {}
    TEMBRIX_REFCOUNTED_UNKNOWN(ISpStreamFormat, IUnknown)

    HRESULT GetFormat(GUID* id, WAVEFORMATEX** record) override
    {
        *id = m_id;
        *record = nullptr;
        // An empty record stands for a stream without one, and the caller then gets null.
        if (!m_record.empty()) {
            *record = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(m_record.size()));
            // Each call hands out a new copy that the caller owns, so freeing it leaves m_record
            // usable.
            std::memcpy(*record, m_record.data(), m_record.size());
        }
        // The status is returned whatever was written, so a test can combine a failure with any id
        // and record.
        return m_hr;
    }

private:
    HRESULT m_hr;
    GUID m_id;
    std::vector<unsigned char> m_record;
};

// Block align and byte rate default to 1, which is merely non-zero; a test that needs real values
// passes them. cbSize stays 0.
WAVEFORMATEX Record(WORD tag, WORD channels, DWORD rate, WORD bits, WORD align = 1, DWORD bytesPerSecond = 1)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = align;
    f.nAvgBytesPerSec = bytesPerSecond;
    return f;
}

// cbSize is written into the header and the same number of zero bytes is added behind it, so a
// reader that copies sizeof(WAVEFORMATEX) + cbSize stays inside the buffer.
std::vector<unsigned char> RecordBytes(const WAVEFORMATEX& f, WORD cbSize = 0)
{
    WAVEFORMATEX copy = f;
    copy.cbSize = cbSize;
    std::vector<unsigned char> bytes(sizeof(WAVEFORMATEX) + cbSize, 0);
    std::memcpy(bytes.data(), &copy, sizeof(WAVEFORMATEX));
    return bytes;
}

}  // namespace

TEST(FormatTableTest, EachNameSaysItsFormat)
{
    // The list offers exactly the formats the command line takes, by the
    // names it takes them by: each name is an offered format's, whose name
    // it is again, and the name's code builds that format's record.
    std::set<std::u16string> names;
    for (int i = 0; i < kFormatCount; ++i) {
        const std::u16string name(g_FormatNames[i]);
        names.insert(name);
        const std::optional<engine::AudioFormat> format = engine::OfferedFormatNamed(Utf16ToUtf8(name));
        // A name the engine does not offer stops the test here, before the empty optional would be
        // dereferenced below.
        ASSERT_TRUE(format) << Utf16ToUtf8(name);
        EXPECT_EQ(engine::FormatName(*format), Utf16ToUtf8(name));
        GUID id{};
        WAVEFORMATEX* record = nullptr;
        ASSERT_EQ(FormatFromCode(g_FormatCodes[i], &id, &record), S_OK);
        EXPECT_EQ(record->wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(record->nSamplesPerSec, format->rate) << Utf16ToUtf8(name);
        EXPECT_EQ(record->wBitsPerSample, format->bits) << Utf16ToUtf8(name);
        EXPECT_EQ(record->nChannels, format->channels) << Utf16ToUtf8(name);
        CoTaskMemFree(record);
    }
    // The set drops repeated names. With every name already shown to be an offered one, equal
    // sizes mean that none is missing; a duplicate in place of another format would make the set
    // smaller.
    EXPECT_EQ(names.size(), engine::OfferedFormats().size()) << "each offered format once";
}

TEST(FormatTableTest, EveryCodeComesBackFromItsFormat)
{
    // 2 and 3 are left out because they are answers only: CodeFromFormat gives them for formats
    // that have no code, and FormatFromCode refuses them. 0 and 1 take part although they have no
    // record.
    for (int code = 0; code <= 68; ++code) {
        if (code == 2 || code == 3)
            continue;
        // A new holder for each code, so no record from the previous pass can make the round trip
        // succeed.
        AudioFormat format;
        ASSERT_EQ(FormatFromCode(code, &format.formatId, &format.waveFormat), S_OK) << code;
        EXPECT_EQ(CodeFromFormat(format), code);
    }
}

TEST(FormatTableTest, RecordsAreBuiltByteForByte)
{
    const std::string adpcmCoefficients = "00 01 00 00 00 02 00 FF 00 00 00 00 C0 00 40 00 F0 00 00 00 CC 01 30 FF 88 01 18 FF";
    const struct Row {
        int code;
        std::string bytes;
    } rows[] = {
        {4, "01 00 01 00 40 1F 00 00 40 1F 00 00 01 00 08 00 00 00"},
        {39, "01 00 02 00 80 BB 00 00 00 EE 02 00 04 00 10 00 00 00"},
        {40, "22 00 01 00 40 1F 00 00 2B 04 00 00 20 00 01 00 20 00 01 00 F0 00"
             " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {41, "06 00 01 00 40 1F 00 00 40 1F 00 00 01 00 08 00 00 00"},
        {57, "02 00 01 00 40 1F 00 00 00 10 00 00 00 01 04 00 20 00 F4 01 07 00 " + adpcmCoefficients},
        {64, "02 00 02 00 44 AC 00 00 47 AD 00 00 00 08 04 00 20 00 F4 07 07 00 " + adpcmCoefficients},
        {65, "31 00 01 00 40 1F 00 00 59 06 00 00 41 00 00 00 02 00 40 01"},
        {68, "31 00 01 00 44 AC 00 00 FD 22 00 00 41 00 00 00 02 00 40 01"},
    };
    for (const Row& row : rows) {
        const std::vector<unsigned char> expected = Bytes(row.bytes);
        AudioFormat format;
        ASSERT_EQ(FormatFromCode(row.code, &format.formatId, &format.waveFormat), S_OK) << row.code;
        EXPECT_EQ(format.formatId, SPDFID_WaveFormatEx);
        ASSERT_NE(format.waveFormat, nullptr);
        // The whole record is the fixed part plus the cbSize bytes behind it. The size is compared
        // first, so a wrong cbSize is reported as such; the byte comparison then covers the extra
        // bytes too.
        const size_t size = sizeof(WAVEFORMATEX) + format.waveFormat->cbSize;
        EXPECT_EQ(size, expected.size()) << row.code;
        const auto* actual = reinterpret_cast<const unsigned char*>(format.waveFormat);
        EXPECT_EQ(std::vector<unsigned char>(actual, actual + size), expected) << row.code;
    }
}

TEST(FormatTableTest, CodesWithoutARecordAndFailures)
{
    const struct Row {
        int code;
        HRESULT hr;
        GUID id;
    } rows[] = {
        {0, S_OK, GUID_NULL}, {1, S_OK, SPDFID_Text}, {2, E_INVALIDARG, GUID_NULL},
        {3, E_INVALIDARG, GUID_NULL}, {-1, E_INVALIDARG, GUID_NULL}, {69, E_INVALIDARG, GUID_NULL},
    };
    for (const Row& row : rows) {
        // Both outputs start with values the call must replace. The pointer value 1 is never
        // dereferenced; it only shows that null is written even when the code is refused.
        GUID id = SPDFID_WaveFormatEx;
        WAVEFORMATEX* record = reinterpret_cast<WAVEFORMATEX*>(1);
        EXPECT_EQ(FormatFromCode(row.code, &id, &record), row.hr) << row.code;
        EXPECT_EQ(id, row.id) << row.code;
        EXPECT_EQ(record, nullptr) << row.code;
    }

    // Null out pointers: nothing is written.
    GUID id = SPDFID_Text;
    WAVEFORMATEX* record = nullptr;
    // With one output pointer null, the other must keep its old value, unlike a bad code, which
    // resets both.
    EXPECT_EQ(FormatFromCode(22, nullptr, &record), E_INVALIDARG);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(FormatFromCode(22, &id, nullptr), E_INVALIDARG);
    EXPECT_EQ(id, SPDFID_Text);

    // No memory for the record.
    CoTaskMemFailNextAllocationForTesting();
    EXPECT_EQ(FormatFromCode(22, &id, &record), E_OUTOFMEMORY);
    EXPECT_EQ(id, GUID_NULL);
    EXPECT_EQ(record, nullptr);
}

TEST(FormatTableTest, FormatsOutsideTheCodesGiveTwoOrThree)
{
    const GUID foreign = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Each row misses the table in some way, such as a rate of 96000, three channels, 24 bits or a
    // tag the table does not have. All have a record and the wave format id, so the answer is 3
    // and not 2.
    WAVEFORMATEX rows[] = {
        Record(WAVE_FORMAT_PCM, 1, 96000, 16),
        Record(WAVE_FORMAT_PCM, 3, 22050, 16),
        Record(WAVE_FORMAT_PCM, 1, 22050, 24),
        Record(WAVE_FORMAT_ALAW, 1, 8000, 16),
        Record(WAVE_FORMAT_ADPCM, 1, 8000, 8),
        Record(WAVE_FORMAT_GSM610, 2, 8000, 0),
        Record(WAVE_FORMAT_MULAW, 1, 16000, 8),
        Record(0x55, 1, 8000, 16),
    };
    for (const WAVEFORMATEX& row : rows) {
        AudioFormat format;
        format.formatId = SPDFID_WaveFormatEx;
        // The holder owns the record, so it has to come from the task allocator.
        format.waveFormat = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
        *format.waveFormat = row;
        EXPECT_EQ(CodeFromFormat(format), 3) << row.wFormatTag << " " << row.nChannels << " " << row.nSamplesPerSec;
    }

    AudioFormat trueSpeech;
    trueSpeech.formatId = SPDFID_WaveFormatEx;
    trueSpeech.waveFormat = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    *trueSpeech.waveFormat = Record(WAVE_FORMAT_DSPGROUP_TRUESPEECH, 2, 16000, 16);
    // The tag settles it here: two channels, 16000 Hz and 16 bits do not keep the record from
    // getting code 40.
    EXPECT_EQ(CodeFromFormat(trueSpeech), 40);

    AudioFormat noRecord;
    noRecord.formatId = SPDFID_WaveFormatEx;
    // The wave format id without a record gives 2, the same answer as an id that is not known.
    EXPECT_EQ(CodeFromFormat(noRecord), 2);
    AudioFormat other;
    other.formatId = foreign;
    EXPECT_EQ(CodeFromFormat(other), 2);
    AudioFormat none;
    // A holder nobody has filled counts as code 0, the code whose id is GUID_NULL.
    EXPECT_EQ(CodeFromFormat(none), 0);
}

TEST(FormatTableTest, ReadingAStreamFormatChecksTheRecord)
{
    // PCM with cbSize 22 is taken, with cbSize made 0.
    WAVEFORMATEX pcm = Record(WAVE_FORMAT_PCM, 1, 22050, 16, 2, 44100);
    CComPtr<ISpStreamFormat> withExtra;
    withExtra.Attach(new FakeStream(S_OK, SPDFID_WaveFormatEx, RecordBytes(pcm, 22)));
    AudioFormat format;
    ASSERT_EQ(ReadStreamFormat(format, withExtra), S_OK);
    ASSERT_NE(format.waveFormat, nullptr);
    EXPECT_EQ(format.waveFormat->cbSize, 0);
    EXPECT_EQ(CodeFromFormat(format), 22);

    // A second read into the same holder releases the first record.
    WAVEFORMATEX silentRate = pcm;
    silentRate.nSamplesPerSec = 0;  // not tested
    CComPtr<ISpStreamFormat> zeroRate;
    zeroRate.Attach(new FakeStream(S_OK, SPDFID_WaveFormatEx, RecordBytes(silentRate)));
    ASSERT_EQ(ReadStreamFormat(format, zeroRate), S_OK);
    EXPECT_EQ(format.waveFormat->nSamplesPerSec, 0u);

    // Clears one field at a time, so each check is tested alone. The holder still has the record
    // of the read above when the first pass begins, and a refused record must leave it empty
    // rather than with the old format.
    for (int field = 0; field < 3; ++field) {
        WAVEFORMATEX bad = pcm;
        if (field == 0)
            bad.nBlockAlign = 0;
        if (field == 1)
            bad.nAvgBytesPerSec = 0;
        if (field == 2)
            bad.nChannels = 0;
        CComPtr<ISpStreamFormat> stream;
        stream.Attach(new FakeStream(S_OK, SPDFID_WaveFormatEx, RecordBytes(bad)));
        EXPECT_EQ(ReadStreamFormat(format, stream), E_INVALIDARG) << field;
        EXPECT_EQ(format.waveFormat, nullptr);
        EXPECT_EQ(format.formatId, GUID_NULL);
    }

    // The stream's own failure is passed on.
    CComPtr<ISpStreamFormat> failing;
    failing.Attach(new FakeStream(E_FAIL, GUID_NULL, {}));
    // The same holder is used again after this failure, and the read below must succeed all the
    // same.
    EXPECT_EQ(ReadStreamFormat(format, failing), E_FAIL);
    // No record: the status as it came.
    CComPtr<ISpStreamFormat> text;
    text.Attach(new FakeStream(S_OK, SPDFID_Text, {}));
    EXPECT_EQ(ReadStreamFormat(format, text), S_OK);
    EXPECT_EQ(CodeFromFormat(format), 1);
}
