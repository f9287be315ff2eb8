#include "convert/job/SaveJob.h"

#include "convert/job/FileSpeaking.h"
#include "convert/job/Playlist.h"
#include "convert/job/SmallFile.h"
#include "convert/job/TextPieces.h"
#include "platform/base/PathText.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using engine::FileType;

namespace {

// A name or path without the extension of a file type, if it ends in one.
std::u16string WithoutTypeExtension(std::u16string name)
{
    if (engine::FileTypeOfName(name))
        name.erase(name.find_last_of(u'.'));
    return name;
}

// The name of a file without its folder and its known extension.
std::u16string FileTitleOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u'/');
    return WithoutTypeExtension(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

// "<base><n><extension>": numbers without leading zeros, from 1.
std::u16string NumberedFileName(const std::u16string& baseName, int number, FileType type)
{
    return baseName + Utf8ToUtf16Replacing(std::to_string(number)) + std::u16string(engine::InfoOf(type).extension);
}

std::u16string PlaylistPath(const SaveRequest& request)
{
    return request.destination + u"/" + request.baseName + u".m3u8";
}

TextPieces PiecesOf(const SaveRequest& request)
{
    return TextPieces(request.text, static_cast<int>(request.splitCount), request.byChapter, request.bookChapters);
}

// The type of the one file: its name's extension, if it names one.
FileType OneFileType(const SaveRequest& request)
{
    return engine::FileTypeOfName(request.destination).value_or(request.fileType);
}

// "<file's name without its audio extension><extension>".
std::u16string BesideFile(const std::u16string& path, std::u16string_view extension)
{
    return WithoutTypeExtension(path) + std::u16string(extension);
}

// The size of the file at `path`, if it is a regular file itself (not a link).
std::optional<unsigned long long> FileSize(const std::u16string& path)
{
    struct stat info {};
    if (::lstat(PathFromUtf16(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<unsigned long long>(info.st_size);
}

// The files of `finished` still in `folder` as an earlier run left them:
// each a regular file of the folder, of its number's name and its size.
std::vector<FinishedFile> StillFinished(const std::vector<FinishedFile>& finished, const std::u16string& folder,
                                        const std::u16string& baseName, FileType type, int fileCount)
{
    std::vector<FinishedFile> still;
    for (const FinishedFile& file : finished) {
        const bool listed = std::any_of(still.begin(), still.end(),
                                        [&](const FinishedFile& f) { return f.number == file.number; });
        if (!listed && file.number <= fileCount && file.fileName == NumberedFileName(baseName, file.number, type) &&
            FileSize(folder + u"/" + file.fileName) == file.bytes)
            still.push_back(file);
    }
    return still;
}

// Writes the subtitles of a file from the times its sentences were reached.
SideFileEnd WriteSubtitles(const SaveRequest& request, const std::u16string& audioPath,
                           const std::vector<Sentence>& sentences, const std::vector<double>& seconds,
                           double endSeconds, const engine::AudioFileTags& tags, FilePlace place)
{
    std::vector<TimedLine> lines;
    for (std::size_t i = 0; i < seconds.size() && i < sentences.size(); ++i)
        lines.push_back({seconds[i], sentences[i].text});
    const std::u16string path = BesideFile(audioPath, SubtitleExtension(request.subtitles));
    const std::string text = request.subtitles == SubtitleFormat::Srt
                                 ? SrtText(lines, endSeconds)
                                 : LrcText({tags.title, tags.artist, tags.album}, lines);
    return {path, WriteSmallFile(path, text, place)};
}

// Makes the folder of the numbered files; one that is there is used as it is.
engine::Result<> MakeFolder(const std::u16string& folder)
{
    const std::string path = PathFromUtf16(folder);
    if (::mkdir(path.c_str(), 0777) == 0)
        return {};
    const int error = errno;
    struct stat info {};
    if (error == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return {};
    return engine::Error::FromErrno(error, path);
}

}  // namespace

int SaveSummary::FilesSaved() const
{
    return static_cast<int>(std::count_if(files.begin(), files.end(),
                                          [](const FileEnd& file) { return file.outcome == FileOutcome::Saved; }));
}

std::vector<std::u16string> SaveTargets(const SaveRequest& request)
{
    if (request.kind == SaveKind::OneFile)
        return {request.destination};
    std::vector<std::u16string> targets;
    const int count = PiecesOf(request).Count();
    for (int number = 1; number <= count; ++number)
        targets.push_back(request.destination + u"/" + NumberedFileName(request.baseName, number, request.fileType));
    targets.push_back(PlaylistPath(request));
    return targets;
}

SaveJob::SaveJob(SaveRequest request) : m_request(std::move(request)) {}

void SaveJob::Stop()
{
    m_stopped = true;
    if (m_request.voice)
        m_request.voice->Purge();
}

SaveSummary SaveJob::Run(SaveObserver& observer)
{
    const SaveRequest& request = m_request;
    SaveSummary summary;
    if (request.textFile) {
        // Neither the folder nor any file the save will write may be the text.
        std::vector<std::u16string> targets = SaveTargets(request);
        if (request.kind == SaveKind::NumberedFiles)
            targets.insert(targets.begin(), request.destination);
        for (const std::u16string& target : targets)
            if (IdentityOfPath(PathFromUtf16(target)) == request.textFile) {
                summary.refusedTarget = target;
                return summary;
            }
    }
    const long long textLength = static_cast<long long>(request.text.size());
    const bool oneFile = request.kind == SaveKind::OneFile;
    TextPieces pieces = PiecesOf(request);
    const int fileCount = oneFile ? 1 : pieces.Count();
    if (request.voice)
        request.voice->SetUserDictionary(request.userWords);
    observer.SaveStarted({request.kind, request.destination, fileCount,
                          request.userWords ? request.userWords->Sources()
                                            : std::vector<reading::UserDictionarySource>{}});

    // An existing folder is used as it is; one that cannot be made shows when
    // its first file cannot be created.
    if (!oneFile)
        summary.folder = MakeFolder(request.destination);

    // Without a voice to speak them, the files fail as with no format to write them in.
    const engine::Result<engine::AudioFormat> format =
        request.voice ? request.format : engine::Result<engine::AudioFormat>(engine::Error{engine::Failure::Failed});
    const FileType type = oneFile ? OneFileType(request) : request.fileType;
    // The voice reads the book: its name is the artist, unless the book names
    // its author, when it is said in a comment.
    const std::u16string voiceName =
        request.voice && engine::InfoOf(type).tagged ? request.voice->CurrentVoice().chineseName : std::u16string();
    const std::u16string artist = request.bookAuthor.empty() ? voiceName : request.bookAuthor;
    const std::u16string comment = request.bookAuthor.empty() ? std::u16string() : voiceName;
    const std::u16string album = request.bookTitle.empty() ? request.album : request.bookTitle;
    std::vector<PlaylistEntry> playlist;
    bool earlierFailed = false;
    // The record of a split save that can resume, begun before any file. The
    // files kept from the run this one resumes are in it from the start, so
    // that stopping this run before its first new file loses none of them.
    const bool recorded = !oneFile && !request.recordSettings.empty();
    const std::vector<FinishedFile> kept =
        oneFile ? std::vector<FinishedFile>()
                : StillFinished(request.resumeFrom, request.destination, request.baseName, type, fileCount);
    ResumeRecord record{request.recordSettings, kept};
    if (recorded && summary.folder.Ok())
        summary.record = WriteResumeRecord(request.destination, record);
    // Files in the folder are its own: a link there is never followed.
    const FilePlace place = oneFile ? FilePlace::Named : FilePlace::InFolder;
    for (int index = 0; !m_stopped; ++index) {
        std::optional<TextPiece> piece;
        if (oneFile) {
            if (index > 0)
                break;
            piece = TextPiece{0, static_cast<int>(request.text.size()), {}, 1, 1};
        } else if (!(piece = pieces.Next())) {
            break;
        }
        const std::u16string fileName = oneFile ? std::u16string() : NumberedFileName(request.baseName, index + 1, type);
        const std::u16string path = oneFile ? request.destination : request.destination + u"/" + fileName;
        // A chapter cut into pieces names each piece apart: "第一回（2/4）".
        const std::u16string pieceTitle = PieceTitle(*piece);
        const std::u16string title = pieceTitle.empty() ? FileTitleOf(path) : pieceTitle;
        observer.FileStarted({index, path, pieceTitle});

        FileEnd end;
        end.index = index;
        end.path = path;
        end.characters = piece->length;
        const auto finished =
            std::find_if(kept.begin(), kept.end(), [&](const FinishedFile& f) { return f.number == index + 1; });
        if (earlierFailed) {
            end.outcome = FileOutcome::NotTried;
        } else if (finished != kept.end()) {
            // Finished by the run this one resumes, and still as it was left.
            end.seconds = finished->seconds;
            end.kept = true;
        } else if (!format.Ok()) {
            end.outcome = FileOutcome::Failed;
            end.error = format.GetError();
        } else {
            observer.Progress(piece->start, textLength);
            FileKind kind{type, {}, place};
            const std::u16string_view text = std::u16string_view(request.text).substr(
                static_cast<std::size_t>(piece->start), static_cast<std::size_t>(piece->length));
            TimedPlaces places;
            if (engine::InfoOf(type).tagged) {
                kind.tags = {title, album, artist, oneFile ? 0 : index + 1, oneFile ? 0 : fileCount,
                             comment, u"有声书", {}};
                // One file of a text with chapters is marked at each.
                if (oneFile)
                    for (const BookChapter& chapter : ChapterMarksOf(text, request.bookChapters, title)) {
                        places.chapters.push_back(chapter.start);
                        kind.tags.chapterTitles.push_back(chapter.title);
                    }
            }
            std::vector<Sentence> sentences;
            if (request.subtitles != SubtitleFormat::None) {
                sentences = SentencesOf(text);
                for (const Sentence& sentence : sentences)
                    places.sentences.push_back(sentence.start);
            }
            PieceContext around = PieceContextOf(request.text, static_cast<std::size_t>(piece->start), text.size(),
                                                 request.bookChapters);
            const SpokenFile spoken = SpeakIntoFile(
                *request.voice, path, kind, format.Value(),
                TextSpan{text, piece->start, textLength, std::move(around.starts), around.follows,
                         std::move(around.before), std::move(around.after)},
                places,
                observer, m_stopped);
            end.outcome = spoken.outcome;
            end.error = spoken.error;
            end.seconds = spoken.seconds;
            if (end.outcome == FileOutcome::Saved && request.subtitles != SubtitleFormat::None)
                end.subtitles = WriteSubtitles(request, path, sentences, spoken.sentenceSeconds, spoken.seconds,
                                               kind.tags, place);
            // A file the save finished whole, and is on the disk, is in the record.
            const bool whole = end.outcome == FileOutcome::Saved && !m_stopped &&
                               (!end.subtitles || end.subtitles->result.Ok());
            if (recorded && whole && summary.record.Ok()) {
                summary.record = SyncFile(path);
                if (summary.record.Ok() && end.subtitles)
                    summary.record = SyncFile(end.subtitles->path);
                if (summary.record.Ok()) {
                    record.finished.push_back({index + 1, FileSize(path).value_or(0), end.seconds, fileName});
                    summary.record = WriteResumeRecord(request.destination, record);
                }
            }
        }
        // A file is tried only if everything before it went right.
        earlierFailed = earlierFailed || end.outcome != FileOutcome::Saved;
        if (end.outcome == FileOutcome::Saved && !oneFile)
            playlist.push_back({fileName, end.seconds, title});
        summary.files.push_back(end);
        observer.FileEnded(end);
        // A text the voice did not take ends a split save there.
        if (end.outcome == FileOutcome::NotHandedOver)
            break;
    }

    if (!playlist.empty()) {
        const std::u16string playlistPath = PlaylistPath(request);
        summary.playlist = PlaylistEnd{playlistPath, WritePlaylist(playlistPath, playlist)};
        observer.PlaylistWritten(*summary.playlist);
    }
    summary.stopped = m_stopped;
    // Once every file is written there is nothing left to resume.
    if (recorded && !summary.stopped && !earlierFailed && summary.record.Ok() &&
        (!summary.playlist || summary.playlist->result.Ok()))
        ::unlink(PathFromUtf16(ResumeRecordPath(request.destination)).c_str());
    observer.SaveEnded(summary);
    return summary;
}
