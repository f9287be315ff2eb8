/*
 * Takes the format from the saved output first, so a failure there returns before a stream exists,
 * then creates the stream and binds it to the path with that format.
 */
#include "convert/FileStreamBinding.h"

HRESULT BindFileStream(ISpStreamFormat* savedOutput, const CString& path, AudioFormat& format,
                       CComPtr<ISpStream>& fileStream)
{
    HRESULT status = ReadStreamFormat(format, savedOutput);
    if (FAILED(status))
        return status;
    status = CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_ISpStream, reinterpret_cast<void**>(&fileStream));
    if (SUCCEEDED(status)) {
        status = fileStream->BindToFile(path, SPFM_CREATE_ALWAYS, &format.formatId, format.waveFormat, SPFEI_ALL_EVENTS);
        // Dropping the unbound stream keeps the caller's pointer null on failure.
        if (FAILED(status))
            fileStream.Release();
    }
    return status;
}
