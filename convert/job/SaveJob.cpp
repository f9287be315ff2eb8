#include "convert/job/SaveJob.h"

#include "convert/job/FilePlan.h"
#include "convert/job/FileSpeaking.h"
#include "convert/job/Playlist.h"
#include "convert/job/SmallFile.h"
#include "convert/job/TextPieces.h"
#include "platform/base/PathText.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// One run of a save's plan: its files one after another, each spoken, kept
// from the run this one resumes, or not tried after a failure; the record
// and the playlist of the files saved.
class SaveRun {
public:
    SaveRun(const SaveRequest& request, SaveObserver& observer, const std::atomic<bool>& stopped,
            SaveSummary& summary)
        : m_request(request),
          m_observer(observer),
          m_stopped(stopped),
          m_summary(summary),
          m_pieces(PiecesOf(request)),
          m_plan(PlanFiles(request, m_pieces)),
          m_record{request.recordSettings, m_plan.kept}
    {
    }

    void Run()
    {
        Start();
        for (int index = 0; !m_stopped; ++index) {
            const std::optional<TextPiece> piece = NextPiece(index);
            if (!piece)
                break;
            // A text the voice did not take ends a split save there.
            if (SaveFile(index, *piece) == FileOutcome::NotHandedOver)
                break;
        }
        Finish();
    }

private:
    void Start();
    std::optional<TextPiece> NextPiece(int index);
    FileOutcome SaveFile(int index, const TextPiece& piece);
    void SpeakFile(int index, const TextPiece& piece, const PlannedFile& file, FileEnd& end);
    FileKind KindOf(int index, const PlannedFile& file, std::u16string_view text, TimedPlaces& places) const;
    void Record(int index, const PlannedFile& file, const FileEnd& end);
    void Finish();

    const SaveRequest& m_request;
    SaveObserver& m_observer;
    const std::atomic<bool>& m_stopped;
    SaveSummary& m_summary;
    TextPieces m_pieces;
    const FilePlan m_plan;
    ResumeRecord m_record;
    std::vector<PlaylistEntry> m_playlist;
    bool m_earlierFailed = false;
};

void SaveRun::Start()
{
    if (m_request.voice)
        m_request.voice->SetUserDictionary(m_request.userWords);
    m_observer.SaveStarted({m_request.kind, m_request.destination, m_plan.fileCount,
                            m_request.userWords ? m_request.userWords->Sources()
                                                : std::vector<reading::UserDictionarySource>{},
                            m_request.cover});
    // An existing folder is used as it is; one that cannot be made shows when
    // its first file cannot be created.
    if (!m_plan.oneFile)
        m_summary.folder = MakeFolder(m_request.destination);
    // The record of a split save that can resume, begun before any file. The
    // files kept from the run this one resumes are in it from the start, so
    // that stopping this run before its first new file loses none of them.
    if (m_plan.recorded && m_summary.folder.Ok())
        m_summary.record = WriteResumeRecord(m_request.destination, m_record);
}

std::optional<TextPiece> SaveRun::NextPiece(int index)
{
    if (m_plan.oneFile)
        return index == 0 ? std::optional<TextPiece>(TextPiece{0, static_cast<int>(m_request.text.size()), {}, 1, 1})
                          : std::nullopt;
    return m_pieces.Next();
}

FileOutcome SaveRun::SaveFile(int index, const TextPiece& piece)
{
    const PlannedFile file = FileOf(m_request, m_plan, index, piece);
    m_observer.FileStarted({index, file.path, file.pieceTitle});
    FileEnd end;
    end.index = index;
    end.path = file.path;
    end.characters = piece.length;
    const auto finished = std::find_if(m_plan.kept.begin(), m_plan.kept.end(),
                                       [&](const FinishedFile& f) { return f.number == index + 1; });
    if (m_earlierFailed) {
        end.outcome = FileOutcome::NotTried;
    } else if (finished != m_plan.kept.end()) {
        // Finished by the run this one resumes, and still as it was left.
        end.seconds = finished->seconds;
        end.kept = true;
    } else if (!m_plan.format.Ok()) {
        end.outcome = FileOutcome::Failed;
        end.error = m_plan.format.GetError();
    } else {
        SpeakFile(index, piece, file, end);
    }
    // A file is tried only if everything before it went right.
    m_earlierFailed = m_earlierFailed || end.outcome != FileOutcome::Saved;
    if (end.outcome == FileOutcome::Saved && !m_plan.oneFile)
        m_playlist.push_back({file.fileName, end.seconds, file.title});
    m_summary.files.push_back(end);
    m_observer.FileEnded(end);
    return end.outcome;
}

// Speaks the piece into its file, with its tags, its chapter marks and its
// subtitles, and records the file once it is whole.
void SaveRun::SpeakFile(int index, const TextPiece& piece, const PlannedFile& file, FileEnd& end)
{
    const long long textLength = static_cast<long long>(m_request.text.size());
    m_observer.Progress(piece.start, textLength);
    const std::u16string_view text = std::u16string_view(m_request.text)
                                         .substr(static_cast<std::size_t>(piece.start),
                                                 static_cast<std::size_t>(piece.length));
    TimedPlaces places;
    const FileKind kind = KindOf(index, file, text, places);
    std::vector<Sentence> sentences;
    if (m_request.subtitles != SubtitleFormat::None) {
        sentences = SentencesOf(text);
        for (const Sentence& sentence : sentences)
            places.sentences.push_back(sentence.start);
    }
    PieceContext around = PieceContextOf(m_request.text, static_cast<std::size_t>(piece.start), text.size(),
                                         m_request.bookChapters);
    const SpokenFile spoken = SpeakIntoFile(
        *m_request.voice, file.path, kind, m_plan.format.Value(),
        TextSpan{text, piece.start, textLength, std::move(around.starts), around.follows, std::move(around.before),
                 std::move(around.after)},
        places, m_observer, m_stopped);
    end.outcome = spoken.outcome;
    end.error = spoken.error;
    end.seconds = spoken.seconds;
    if (end.outcome == FileOutcome::Saved && m_request.subtitles != SubtitleFormat::None)
        end.subtitles = WriteSubtitles(m_request, file.path, sentences, spoken.sentenceSeconds, spoken.seconds,
                                       kind.tags, m_plan.place);
    Record(index, file, end);
}

// The type of the file of piece `text`, its tags, and its chapter marks
// into `places`: one file of a text with chapters is marked at each.
FileKind SaveRun::KindOf(int index, const PlannedFile& file, std::u16string_view text, TimedPlaces& places) const
{
    FileKind kind{m_plan.type, {}, m_plan.place, {m_request.encoderThreads, 0}};
    if (!engine::InfoOf(m_plan.type).tagged)
        return kind;
    kind.tags = {file.title,
                 m_plan.album,
                 m_plan.artist,
                 m_plan.oneFile ? 0 : index + 1,
                 m_plan.oneFile ? 0 : m_plan.fileCount,
                 m_plan.comment,
                 u"有声书",
                 {},
                 m_request.cover.image};
    if (m_plan.oneFile)
        for (const BookChapter& chapter :
             ChapterMarksOf(text, m_request.bookChapters, m_request.bookTitle, m_request.bookAuthor)) {
            places.chapters.push_back(chapter.start);
            kind.tags.chapterTitles.push_back(chapter.title);
        }
    return kind;
}

// A file the save finished whole, and is on the disk, is in the record.
void SaveRun::Record(int index, const PlannedFile& file, const FileEnd& end)
{
    const bool whole =
        end.outcome == FileOutcome::Saved && !m_stopped && (!end.subtitles || end.subtitles->result.Ok());
    if (!m_plan.recorded || !whole || !m_summary.record.Ok())
        return;
    m_summary.record = SyncFile(file.path);
    if (m_summary.record.Ok() && end.subtitles)
        m_summary.record = SyncFile(end.subtitles->path);
    if (m_summary.record.Ok()) {
        m_record.finished.push_back({index + 1, FileSize(file.path).value_or(0), end.seconds, file.fileName});
        m_summary.record = WriteResumeRecord(m_request.destination, m_record);
    }
}

// The playlist of the files saved; and once every file is written there is
// nothing left to resume.
void SaveRun::Finish()
{
    if (!m_playlist.empty()) {
        const std::u16string playlistPath = PlaylistPath(m_request);
        m_summary.playlist = PlaylistEnd{playlistPath, WritePlaylist(playlistPath, m_playlist)};
        m_observer.PlaylistWritten(*m_summary.playlist);
    }
    m_summary.stopped = m_stopped;
    if (m_plan.recorded && !m_summary.stopped && !m_earlierFailed && m_summary.record.Ok() &&
        (!m_summary.playlist || m_summary.playlist->result.Ok()))
        ::unlink(PathFromUtf16(ResumeRecordPath(m_request.destination)).c_str());
    m_observer.SaveEnded(m_summary);
}

}  // namespace

int SaveSummary::FilesSaved() const
{
    return static_cast<int>(std::count_if(files.begin(), files.end(),
                                          [](const FileEnd& file) { return file.outcome == FileOutcome::Saved; }));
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
    SaveSummary summary;
    // Neither the folder nor any file the save will write may be the text.
    if ((summary.refusedTarget = TargetThatIsTheText(m_request)))
        return summary;
    SaveRun(m_request, observer, m_stopped, summary).Run();
    return summary;
}
