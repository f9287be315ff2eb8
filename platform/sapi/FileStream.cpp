/*
 * Binds a speech stream to a WAV file and offers that file to the voice as an engine output.
 * BindToFile checks its arguments, creates the file and stores it with its format; GetFormat and
 * EngineOutput then read these under the same lock. The destructor closes the file.
 */
#include "platform/sapi/FileStream.h"

#include "platform/base/PathText.h"
#include "platform/sapi/Status.h"

#include <unistd.h>

namespace sapi {

SpStream::~SpStream()
{
    // The last reference completes the file; the voice never holds it past
    // the speech it was given.
    if (m_file)
        (void)m_file->Close();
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
    // A stream is bound once. This comes before the mode and format checks, so a bound stream
    // gives this status even if those arguments are wrong.
    if (m_file)
        return SPERR_ALREADY_INITIALIZED;
    if (eMode != SPFM_CREATE_ALWAYS && eMode != SPFM_CREATE)
        return E_NOTIMPL;  // the service writes files; it does not read them
    if (!pFormatId || *pFormatId != SPDFID_WaveFormatEx || !pWaveFormatEx)
        return E_INVALIDARG;
    const std::string path = PathFromUtf16(pszFileName);
    if (eMode == SPFM_CREATE && ::access(path.c_str(), F_OK) == 0)
        return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
    engine::Result<std::shared_ptr<engine::AudioFile>> file =
        engine::AudioFile::Create(path, engine::FileType::Wav, AudioFormatOf(*pWaveFormatEx));
    if (!file.Ok())
        return StatusOf(file.GetError());
    // File and format are set together and only after creation succeeded, so a failed bind leaves
    // the stream unbound and BindToFile can be called again.
    m_file = std::move(file).Value();
    m_format = WaveFormatRecord(*pWaveFormatEx);
    return S_OK;
}

std::shared_ptr<engine::Output> SpStream::EngineOutput()
{
    std::lock_guard lock(m_lock);
    // The caller gets a share in the file object, but the file itself is still closed when the
    // stream goes.
    return m_file;
}

}  // namespace sapi
