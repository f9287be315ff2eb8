#include "platform/sapi/FileStream.h"

#include "platform/base/PathText.h"
#include "platform/com/WinError.h"

#include <unistd.h>

namespace sapi {

SpStream::~SpStream()
{
    Close();
}

HRESULT SpStream::GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx)
{
    std::lock_guard lock(m_lock);
    return GetWaveFormat(m_format, pguidFormatId, ppCoMemWaveFormatEx);
}

HRESULT SpStream::SetFileType(AudioFileType type, const AudioFileTags& tags)
{
    std::lock_guard lock(m_lock);
    if (m_writer || !m_format.IsEmpty())
        return SPERR_ALREADY_INITIALIZED;
    m_type = type;
    m_tags = tags;
    return S_OK;
}

HRESULT SpStream::BindToFile(LPCWSTR pszFileName, SPFILEMODE eMode, const GUID* pFormatId,
                             const WAVEFORMATEX* pWaveFormatEx, ULONGLONG)
{
    std::lock_guard lock(m_lock);
    if (!pszFileName)
        return E_INVALIDARG;
    if (m_writer || !m_format.IsEmpty())
        return SPERR_ALREADY_INITIALIZED;
    if (eMode != SPFM_CREATE_ALWAYS && eMode != SPFM_CREATE)
        return E_NOTIMPL;  // the service writes files; it does not read them
    if (!pFormatId || *pFormatId != SPDFID_WaveFormatEx || !pWaveFormatEx)
        return E_INVALIDARG;
    const WAVEFORMATEX& format = *pWaveFormatEx;
    if (format.nChannels < 1 || format.nChannels > 2 || format.nSamplesPerSec == 0)
        return SPERR_UNSUPPORTED_FORMAT;

    const std::string path = PathFromUtf16(pszFileName);
    if (eMode == SPFM_CREATE && ::access(path.c_str(), F_OK) == 0)
        return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
    HRESULT hr = S_OK;
    SinkLayout layout{format.nSamplesPerSec, format.nChannels};
    if (m_type == AudioFileType::Wav) {
        m_writer = OpenWavFile(path, format, hr);
    } else {
        layout.rate = EncodedRate(m_type, format.nSamplesPerSec);
        m_writer = OpenEncodedFile(m_type, path, layout.rate, layout.channels, m_tags, hr);
        if (m_writer)
            m_writer = InBackground(std::move(m_writer), layout.channels);
    }
    if (!m_writer)
        return hr;
    m_layout = layout;
    m_format = WaveFormatRecord(format);
    m_framesWritten = 0;
    m_status = S_OK;
    return S_OK;
}

HRESULT SpStream::Close()
{
    std::lock_guard lock(m_lock);
    if (!m_writer)
        return S_OK;
    HRESULT hr = m_writer->Close();
    m_writer.reset();
    // A file whose writes failed stays failed, whatever the close says.
    return FAILED(m_status) ? m_status : hr;
}

HRESULT SpStream::GetDuration(double* seconds)
{
    if (!seconds)
        return E_POINTER;
    std::lock_guard lock(m_lock);
    *seconds = m_layout.rate ? static_cast<double>(m_framesWritten) / m_layout.rate : 0.0;
    return S_OK;
}

HRESULT SpStream::PrepareForSpeech()
{
    std::lock_guard lock(m_lock);
    if (!m_writer)
        return SPERR_UNINITIALIZED;
    return m_status;
}

HRESULT SpStream::Layout(SinkLayout& layout)
{
    std::lock_guard lock(m_lock);
    if (m_format.IsEmpty())
        return SPERR_UNINITIALIZED;
    layout = m_layout;
    return S_OK;
}

HRESULT SpStream::Write(const std::int16_t* frames, std::size_t frameCount)
{
    std::lock_guard lock(m_lock);
    if (!m_writer)
        return SPERR_UNINITIALIZED;
    if (FAILED(m_status))
        return m_status;
    m_status = m_writer->Write(frames, frameCount);
    if (SUCCEEDED(m_status))
        m_framesWritten += frameCount;
    return m_status;
}

HRESULT SpStream::EndOfSpeech(bool)
{
    std::lock_guard lock(m_lock);
    if (!m_writer)
        return m_status;
    if (SUCCEEDED(m_status))
        m_status = m_writer->Flush();
    return m_status;
}

HRESULT SpStream::Status()
{
    std::lock_guard lock(m_lock);
    return m_status;
}

}  // namespace sapi
