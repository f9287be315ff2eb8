#include "convert/job/FileSpeaking.h"

#include "platform/sapi/AudioFileStream.h"

namespace {

// Reads savedOutput's format, creates a file stream of `kind` and binds it
// to `path`. On failure the stream is left null.
HRESULT BindFileStream(ISpStreamFormat* savedOutput, const CString& path, const FileKind& kind,
                       CComPtr<IAudioFileStream>& fileStream)
{
    AudioFormat format;
    HRESULT status = ReadStreamFormat(format, savedOutput);
    if (FAILED(status))
        return status;
    status = CoCreateInstance(CLSID_SpStream, nullptr, CLSCTX_ALL, IID_IAudioFileStream,
                              reinterpret_cast<void**>(&fileStream));
    if (FAILED(status))
        return status;
    status = fileStream->SetFileType(kind.type, kind.tags);
    if (SUCCEEDED(status))
        status = fileStream->BindToFile(path, SPFM_CREATE_ALWAYS, &format.formatId, format.waveFormat, SPFEI_ALL_EVENTS);
    if (FAILED(status))
        fileStream.Release();
    return status;
}

}  // namespace

SpokenFile SpeakIntoFile(ISpVoice* voice, ISpStreamFormat* savedOutput, const CString& path, const FileKind& kind,
                         const CString& text, SaveReport& report, AfterFailedSpeak afterFailedSpeak)
{
    CComPtr<IAudioFileStream> fileStream;
    SpokenFile result{BindFileStream(savedOutput, path, kind, fileStream), false};
    if (SUCCEEDED(result.status))
        result.status = voice->SetOutput(fileStream, TRUE);

    if (SUCCEEDED(result.status)) {
        report.BeginHandOver();
        HRESULT hr = voice->Speak(text, SPF_ASYNC | SPF_IS_NOT_XML, nullptr);
        if (FAILED(hr)) {
            report.AppendLog(u"\r\n转换时发生错误，这可能由于字数过多，或者当前选择的语音不可用\r\n请做相应更改后再试.");
            result.status = hr;
            result.handOverFailed = true;
        }
        if (SUCCEEDED(hr) || afterFailedSpeak == AfterFailedSpeak::Resume) {
            // A stop asked for just before the text was queued has to stop it too.
            if (SUCCEEDED(hr) && report.StopRequested())
                voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
            hr = voice->Resume();
            if (FAILED(hr)) {
                report.AppendLog(u"\r\n转换时发生错误");
                result.status = hr;
                result.handOverFailed = true;
            } else if (!result.handOverFailed && afterFailedSpeak == AfterFailedSpeak::Stop) {
                // Anything but exactly S_OK keeps the next file of a split save from being tried.
                result.status = hr;
            }
        }
        report.EndHandOver();
    }

    // A failure while the voice writes the file (a full disk) is the file's failure.
    const HRESULT spoken = voice->WaitUntilDone(INFINITE);
    if (SUCCEEDED(result.status) && FAILED(spoken))
        result.status = spoken;
    if (fileStream) {
        // The file is whole once it is closed, and a close that fails fails the file.
        const HRESULT closed = fileStream->Close();
        fileStream->GetDuration(&result.seconds);
        if (SUCCEEDED(result.status) && FAILED(closed))
            result.status = closed;
        fileStream.Release();
    }
    voice->SetOutput(savedOutput, FALSE);
    return result;
}
