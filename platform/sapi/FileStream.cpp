#include "platform/sapi/FileStream.h"

#include "platform/com/WinError.h"
#include "platform/sapi/Rf64Header.h"
#include "platform/sapi/SpeechText.h"

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sapi {

namespace {

// Frames gathered before a write: about a second of speech, so the header
// update that follows each write costs little.
constexpr std::size_t kWriteFrames = 32768;

// A failed call's errno as a status; a write that failed without one is a
// write fault.
HRESULT FromErrno(int error)
{
    return HRESULT_FROM_WIN32(error == 0 ? ERROR_WRITE_FAULT : Win32ErrorFromErrno(error));
}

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

}  // namespace

SpStream::~SpStream()
{
    std::lock_guard lock(m_lock);
    CloseLocked();
}

HRESULT SpStream::GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx)
{
    std::lock_guard lock(m_lock);
    return GetWaveFormat(m_format, pguidFormatId, ppCoMemWaveFormatEx);
}

HRESULT SpStream::BindToFile(LPCWSTR pszFileName, SPFILEMODE eMode, const GUID* pFormatId,
                             const WAVEFORMATEX* pWaveFormatEx, ULONGLONG)
{
    std::lock_guard lock(m_lock);
    if (!pszFileName)
        return E_INVALIDARG;
    if (m_file || !m_format.IsEmpty())
        return SPERR_ALREADY_INITIALIZED;
    if (eMode != SPFM_CREATE_ALWAYS && eMode != SPFM_CREATE)
        return E_NOTIMPL;  // the service writes files; it does not read them
    if (!pFormatId || *pFormatId != SPDFID_WaveFormatEx || !pWaveFormatEx)
        return E_INVALIDARG;
    const int sfFormat = SndfileFormat(*pWaveFormatEx);
    if (!sfFormat || pWaveFormatEx->nChannels < 1 || pWaveFormatEx->nChannels > 2 ||
        pWaveFormatEx->nSamplesPerSec == 0)
        return SPERR_UNSUPPORTED_FORMAT;

    SF_INFO info{};
    info.samplerate = static_cast<int>(pWaveFormatEx->nSamplesPerSec);
    info.channels = pWaveFormatEx->nChannels;
    info.format = sfFormat;
    if (!sf_format_check(&info))
        return SPERR_UNSUPPORTED_FORMAT;

    const std::string path = SpeechTextToUtf8(pszFileName);
    if (eMode == SPFM_CREATE && ::access(path.c_str(), F_OK) == 0)
        return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
    errno = 0;
    m_file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!m_file) {
        // A file being made is missing only when its folder is.
        return errno == ENOENT ? HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) : FromErrno(errno);
    }
    m_canGrowPast4GiB = CanGrowPast4GiB(*pWaveFormatEx);
    if (m_canGrowPast4GiB) {
        // Room for the "ds64" chunk the file needs if it passes 4 GiB.
        static char reserved[kReservedChunkBytes - 8] = {};
        SF_CHUNK_INFO chunk{};
        std::memcpy(chunk.id, "JUNK", 4);
        chunk.id_size = 4;
        chunk.datalen = sizeof reserved;
        chunk.data = reserved;
        m_headerFd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (sf_set_chunk(m_file, &chunk) != SF_ERR_NO_ERROR || m_headerFd < 0) {
            const HRESULT hr = FromErrno(errno);
            CloseLocked();
            return hr;
        }
    }
    m_isRf64 = false;
    m_format = WaveFormatRecord(*pWaveFormatEx);
    m_status = S_OK;
    return S_OK;
}

HRESULT SpStream::Close()
{
    std::lock_guard lock(m_lock);
    return CloseLocked();
}

HRESULT SpStream::CloseLocked()
{
    HRESULT hr = S_OK;
    auto keepFirstFailure = [&](HRESULT step) {
        if (SUCCEEDED(hr) && FAILED(step))
            hr = step;
    };
    if (m_file) {
        hr = FlushLocked();
        // Closing rewrites the RIFF header; a file past 4 GiB gets its RF64 header back.
        errno = 0;
        if (sf_close(m_file) != 0)
            keepFirstFailure(FromErrno(errno));
        m_file = nullptr;
        if (m_isRf64 && m_headerFd >= 0)
            keepFirstFailure(WriteRf64Header(m_headerFd, m_format.Get().nBlockAlign));
    }
    if (m_headerFd >= 0) {
        // Where the data reaches the disk only now (a network share), this is
        // where a full disk shows.
        if (::close(m_headerFd) != 0 && errno != EINTR)
            keepFirstFailure(FromErrno(errno));
        m_headerFd = -1;
    }
    return hr;
}

HRESULT SpStream::UpdateHeaderLocked()
{
    if (m_canGrowPast4GiB && m_headerFd >= 0) {
        struct stat info {};
        if (!m_isRf64 && fstat(m_headerFd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > kLargestRiffFile)
            m_isRf64 = true;
        if (m_isRf64)
            return WriteRf64Header(m_headerFd, m_format.Get().nBlockAlign);
    }
    sf_command(m_file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    return S_OK;
}

HRESULT SpStream::PrepareForSpeech()
{
    std::lock_guard lock(m_lock);
    if (!m_file)
        return SPERR_UNINITIALIZED;
    return m_status;
}

HRESULT SpStream::Layout(SinkLayout& layout)
{
    std::lock_guard lock(m_lock);
    if (m_format.IsEmpty())
        return SPERR_UNINITIALIZED;
    layout.rate = m_format.Get().nSamplesPerSec;
    layout.channels = m_format.Get().nChannels;
    return S_OK;
}

HRESULT SpStream::Write(const std::int16_t* frames, std::size_t frameCount)
{
    std::lock_guard lock(m_lock);
    if (!m_file)
        return SPERR_UNINITIALIZED;
    if (FAILED(m_status))
        return m_status;
    const std::size_t channels = m_format.Get().nChannels;
    m_pending.insert(m_pending.end(), frames, frames + frameCount * channels);
    if (m_pending.size() >= kWriteFrames * channels)
        return FlushLocked();
    return S_OK;
}

HRESULT SpStream::FlushLocked()
{
    if (!m_file || m_pending.empty() || FAILED(m_status))
        return m_status;
    const std::size_t channels = m_format.Get().nChannels;
    const auto frames = static_cast<sf_count_t>(m_pending.size() / channels);
    errno = 0;
    const sf_count_t written = sf_writef_short(m_file, m_pending.data(), frames);
    const int error = errno;
    m_pending.clear();
    if (written != frames) {
        m_status = FromErrno(error);
        return m_status;
    }
    if (HRESULT hr = UpdateHeaderLocked(); FAILED(hr))
        m_status = hr;
    return m_status;
}

HRESULT SpStream::EndOfSpeech(bool)
{
    std::lock_guard lock(m_lock);
    return FlushLocked();
}

HRESULT SpStream::Status()
{
    std::lock_guard lock(m_lock);
    return m_status;
}

}  // namespace sapi
