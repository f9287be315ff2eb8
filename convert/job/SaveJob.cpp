#include "convert/job/SaveJob.h"

#include "convert/job/FileSpeaking.h"
#include "convert/job/Playlist.h"
#include "convert/job/SaveFailureCause.h"
#include "convert/job/TextPieces.h"
#include "platform/afxcore/File.h"
#include "platform/base/SystemInfo.h"
#include "speech/engine/SpeechObjects.h"

#include <vector>

using sapi::AudioFileType;

namespace {

// Where no file could be begun: the voice finishes what it has and gets the
// output of the save's start back, as after a file.
void FinishWithoutFile(ISpVoice* voice, ISpStreamFormat* savedOutput)
{
    voice->WaitUntilDone(INFINITE);
    voice->SetOutput(savedOutput, FALSE);
}

// The voice's name as the voice list shows it: the artist of the files.
std::u16string VoiceName(ISpVoice* voice)
{
    CComPtr<ISpObjectToken> token;
    if (FAILED(voice->GetVoice(&token)) || !token)
        return {};
    WCHAR* description = nullptr;
    if (FAILED(DescribeToken(token, &description, GetUserDefaultUILanguage())))
        return {};
    std::u16string name = description;
    CoTaskMemFree(description);
    return name;
}

// The name of a file without its folder and extension.
std::u16string FileTitleOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u'/');
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    if (sapi::FileTypeOfName(name))
        name.erase(name.find_last_of(u'.'));
    return name;
}

// "<base><n><extension>": numbers without leading zeros, from 1.
CString NumberedFileName(const CString& baseName, int number, AudioFileType type)
{
    CString name;
    name.Format(u"%s%d%s", baseName.GetString(), number, sapi::FileExtension(type));
    return name;
}

CString PlaylistPath(const CString& folderPath, const CString& baseName)
{
    return folderPath + u"/" + baseName + u".m3u8";
}

}  // namespace

std::vector<CString> SplitSaveTargets(const SaveJob& job, const CString& folderPath, const CString& baseName)
{
    const int count = TextPieces(job.text.Str(), static_cast<int>(job.splitCount), job.byChapter).Count();
    std::vector<CString> targets;
    for (int number = 1; number <= count; ++number)
        targets.push_back(folderPath + u"/" + NumberedFileName(baseName, number, job.fileType));
    targets.push_back(PlaylistPath(folderPath, baseName));
    return targets;
}

void SaveOneFile(const SaveJob& job, const CString& path, SaveReport& report)
{
    CString log = u"音频文件将保存到:\r\n";
    log += path;
    log += u"\r\n正在保存音频文件...";
    report.StartLog(log);

    FileKind kind{sapi::FileTypeOfName(path.Str()).value_or(job.fileType), {}};
    if (kind.type != AudioFileType::Wav)
        kind.tags = {FileTitleOf(path.Str()), job.album.Str(), VoiceName(job.voice), 0};

    CComPtr<ISpStreamFormat> savedOutput;
    HRESULT status = E_FAIL;
    if (job.voice->GetOutputStream(&savedOutput) == S_OK) {
        report.Progress(0, job.text.GetLength());
        status = SpeakIntoFile(job.voice, savedOutput, path, kind, job.text, report, AfterFailedSpeak::Resume).status;
    } else {
        FinishWithoutFile(job.voice, savedOutput);
    }
    if (SUCCEEDED(status)) {
        report.AppendLog(u"\r\n保存完成！");
    } else {
        report.AppendLog(u"\r\n保存时出现错误");
        report.AppendLog(u"\r\n" + SaveFailureCause(status, path));
    }
    report.FileEnded(path, status);
    report.AppendLog(u"\r\n保存工作已经结束！");
}

void SaveSplitFiles(const SaveJob& job, const CString& folderPath, const CString& baseName, SaveReport& report)
{
    const CString& text = job.text;
    const int textLength = text.GetLength();
    TextPieces pieces(text.Str(), static_cast<int>(job.splitCount), job.byChapter);

    const int fileCount = pieces.Count();
    CString log;
    log.Format(u"共有%d个音频文件将保存到文件夹中:\r\n", fileCount);
    log += folderPath;
    log += u"\r\n";
    report.StartLog(log);

    // An existing folder is used as it is; one that cannot be made shows when
    // its first file cannot be created.
    CreateDirectoryW(folderPath, nullptr);

    const std::u16string artist = job.fileType == AudioFileType::Wav ? std::u16string() : VoiceName(job.voice);
    CComPtr<ISpStreamFormat> savedOutput;
    HRESULT status = job.voice->GetOutputStream(&savedOutput);
    std::vector<PlaylistEntry> playlist;
    int index = 0;
    int scrollAmount = 0;
    while (!report.StopRequested()) {
        const std::optional<TextPiece> piece = pieces.Next();
        if (!piece)
            break;
        const CString fileName = NumberedFileName(baseName, index + 1, job.fileType);
        const CString filePath = folderPath + u"/" + fileName;
        // A chapter cut into pieces names each piece apart: "第一回（2/4）".
        const std::u16string pieceTitle = PieceTitle(*piece);
        CString logLine = u"\r\n\r\n正在保存音频文件:\r\n" + filePath;
        if (!pieceTitle.empty())
            logLine += u" " + CString(pieceTitle);
        report.AppendLog(logLine);
        report.ScrollLog(scrollAmount);

        // A file is tried only if everything before it went exactly right.
        CString cause;
        SpokenFile file{status, false};
        if (status != S_OK) {
            if (index > 0)
                cause = SkippedFileCause();
            status = E_FAIL;
            FinishWithoutFile(job.voice, savedOutput);
        } else {
            report.Progress(piece->start, textLength);
            FileKind kind{job.fileType, {}};
            if (kind.type != AudioFileType::Wav) {
                const std::u16string title = pieceTitle.empty() ? FileTitleOf(fileName.Str()) : pieceTitle;
                kind.tags = {title, job.album.Str(), artist, index + 1, fileCount};
            }
            file = SpeakIntoFile(job.voice, savedOutput, filePath, kind, text.Mid(piece->start, piece->length), report,
                                 AfterFailedSpeak::Stop);
            if (file.handOverFailed) {
                report.FileEnded(filePath, file.status);
                report.ScrollLog(scrollAmount);
                break;  // no result line, and no further file
            }
            status = file.status;
        }
        if (SUCCEEDED(status)) {
            report.AppendLog(u"\r\n保存完成！");
            playlist.push_back({fileName.Str(), file.seconds, pieceTitle.empty() ? FileTitleOf(fileName.Str()) : pieceTitle});
        } else {
            report.AppendLog(u"\r\n保存时出现错误");
            report.AppendLog(u"\r\n" + (cause.IsEmpty() ? SaveFailureCause(status, filePath) : cause));
        }
        report.FileEnded(filePath, status);
        report.ScrollLog(scrollAmount);
        scrollAmount += 3;
        ++index;
    }

    if (!playlist.empty()) {
        const CString playlistPath = PlaylistPath(folderPath, baseName);
        const HRESULT hr = WritePlaylist(playlistPath.Str(), playlist);
        if (FAILED(hr)) {
            report.AppendLog(u"\r\n\r\n播放列表保存时出现错误:\r\n" + playlistPath);
            report.AppendLog(u"\r\n" + SaveFailureCause(hr, playlistPath));
        }
        report.FileEnded(playlistPath, hr);
    }
    report.AppendLog(u"\r\n保存工作已经结束！");
    report.ScrollLog(scrollAmount);
}
