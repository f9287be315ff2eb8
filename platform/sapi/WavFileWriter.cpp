// WAV files, written by libsndfile: plain RIFF with the format record's own
// tag while they fit, switched in place to RF64 when PCM, A-law or mu-law
// data passes 4 GiB. The header is brought up to date after every block, so a
// file cut short by a crash or a full disk plays up to its last block.

#include "platform/base/LockedFile.h"
#include "platform/com/WinError.h"
#include "platform/sapi/AudioFileWriter.h"
#include "platform/sapi/Rf64Header.h"
#include "platform/sapi/Sapi.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sapi {

namespace {

// Frames gathered before a write: about a second of speech, so the header
// update that follows each write costs little.
constexpr std::size_t kWriteFrames = 32768;

// The libsndfile format for a wave format record, or 0 when it has none.
int SndfileFormat(const WAVEFORMATEX& format)
{
    switch (format.wFormatTag) {
    case WAVE_FORMAT_PCM:
        if (format.wBitsPerSample == 8)
            return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
        if (format.wBitsPerSample == 16)
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        return 0;
    case WAVE_FORMAT_ALAW: return SF_FORMAT_WAV | SF_FORMAT_ALAW;
    case WAVE_FORMAT_MULAW: return SF_FORMAT_WAV | SF_FORMAT_ULAW;
    case WAVE_FORMAT_ADPCM: return SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
    case WAVE_FORMAT_GSM610: return SF_FORMAT_WAV | SF_FORMAT_GSM610;
    default: return 0;
    }
}

// Formats with a fixed number of bytes per frame, whose size an RF64 header
// can state; the block codecs are compact enough that 4 GiB holds weeks of speech.
bool CanGrowPast4GiB(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM || format.wFormatTag == WAVE_FORMAT_ALAW ||
           format.wFormatTag == WAVE_FORMAT_MULAW;
}

class WavFileWriter final : public AudioFileWriter {
public:
    ~WavFileWriter() override { Close(); }

    HRESULT Open(const std::string& path, const WAVEFORMATEX& format)
    {
        const int sfFormat = SndfileFormat(format);
        if (!sfFormat || format.nChannels < 1 || format.nChannels > 2 || format.nSamplesPerSec == 0)
            return SPERR_UNSUPPORTED_FORMAT;
        SF_INFO info{};
        info.samplerate = static_cast<int>(format.nSamplesPerSec);
        info.channels = format.nChannels;
        info.format = sfFormat;
        if (!sf_format_check(&info))
            return SPERR_UNSUPPORTED_FORMAT;
        int error = 0;
        const int fd = CreateLockedFile(path, error, true);
        if (fd < 0) {
            // A file being made is missing only when its folder is.
            return error == ENOENT ? HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) : HResultFromErrno(error);
        }
        // The header is rewritten through a descriptor of the same open file,
        // which holds the lock with it.
        m_headerFd = ::dup(fd);
        errno = 0;
        m_file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
        if (!m_file || m_headerFd < 0) {
            const HRESULT hr = HResultFromErrno(errno);
            if (!m_file)
                ::close(fd);
            Close();
            return hr;
        }
        m_channels = format.nChannels;
        m_blockAlign = format.nBlockAlign;
        m_canGrowPast4GiB = CanGrowPast4GiB(format);
        if (m_canGrowPast4GiB) {
            // Room for the "ds64" chunk the file needs if it passes 4 GiB.
            static char reserved[kReservedChunkBytes - 8] = {};
            SF_CHUNK_INFO chunk{};
            std::memcpy(chunk.id, "JUNK", 4);
            chunk.id_size = 4;
            chunk.datalen = sizeof reserved;
            chunk.data = reserved;
            if (sf_set_chunk(m_file, &chunk) != SF_ERR_NO_ERROR) {
                const HRESULT hr = HResultFromErrno(errno);
                Close();
                return hr;
            }
        }
        return S_OK;
    }

    HRESULT Write(const std::int16_t* frames, std::size_t frameCount) override
    {
        if (FAILED(m_status))
            return m_status;
        m_pending.insert(m_pending.end(), frames, frames + frameCount * m_channels);
        if (m_pending.size() >= kWriteFrames * m_channels)
            return Flush();
        return S_OK;
    }

    HRESULT Flush() override
    {
        if (!m_file || m_pending.empty() || FAILED(m_status))
            return m_status;
        const auto frames = static_cast<sf_count_t>(m_pending.size() / m_channels);
        errno = 0;
        const sf_count_t written = sf_writef_short(m_file, m_pending.data(), frames);
        const int error = errno;
        m_pending.clear();
        if (written != frames) {
            m_status = HResultFromErrno(error);
            return m_status;
        }
        if (HRESULT hr = UpdateHeader(); FAILED(hr))
            m_status = hr;
        return m_status;
    }

    HRESULT Close() override
    {
        HRESULT hr = S_OK;
        auto keepFirstFailure = [&](HRESULT step) {
            if (SUCCEEDED(hr) && FAILED(step))
                hr = step;
        };
        if (m_file) {
            hr = Flush();
            // Closing rewrites the RIFF header; a file past 4 GiB gets its RF64 header back.
            errno = 0;
            if (sf_close(m_file) != 0)
                keepFirstFailure(HResultFromErrno(errno));
            m_file = nullptr;
            if (m_isRf64 && m_headerFd >= 0)
                keepFirstFailure(WriteRf64Header(m_headerFd, m_blockAlign));
        }
        if (m_headerFd >= 0) {
            // Where the data reaches the disk only now (a network share), this is
            // where a full disk shows.
            if (::close(m_headerFd) != 0 && errno != EINTR)
                keepFirstFailure(HResultFromErrno(errno));
            m_headerFd = -1;
        }
        return hr;
    }

private:
    HRESULT UpdateHeader()
    {
        if (m_canGrowPast4GiB && m_headerFd >= 0) {
            struct stat info {};
            if (!m_isRf64 && fstat(m_headerFd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > kLargestRiffFile)
                m_isRf64 = true;
            if (m_isRf64)
                return WriteRf64Header(m_headerFd, m_blockAlign);
        }
        sf_command(m_file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        return S_OK;
    }

    SNDFILE* m_file = nullptr;
    int m_headerFd = -1;  // the same file, for writing the RF64 header
    unsigned m_channels = 1;
    unsigned m_blockAlign = 2;
    bool m_canGrowPast4GiB = false;
    bool m_isRf64 = false;
    std::vector<std::int16_t> m_pending;  // frames not yet handed to the library
    HRESULT m_status = S_OK;
};

}  // namespace

std::unique_ptr<AudioFileWriter> OpenWavFile(const std::string& path, const WAVEFORMATEX& format, HRESULT& status)
{
    auto writer = std::make_unique<WavFileWriter>();
    status = writer->Open(path, format);
    if (FAILED(status))
        return nullptr;
    return writer;
}

}  // namespace sapi
